// Snapshots end to end while P is held: the frames go on, Escape or a signal still ends the run at
// once, and a program watching the folder never finds a snapshot under its name before it is
// whole.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/png_file.h"
#include "support/probed_run.h"
#include "support/program_session.h"
#include "support/program_window.h"
#include "support/rgb_image.h"

namespace {

constexpr double stepSeconds = 30.0;  // for frames, files and the end to come on a loaded machine

// Reads every snapshot the moment its name appears in the folder, as a file manager or a script
// would, and keeps any that could not be read whole then.
class FolderWatcher {
  public:
    explicit FolderWatcher(std::string folder) : folder(std::move(folder)) {
        watcher = std::thread([this] { watch(); });
    }
    ~FolderWatcher() { stop(); }
    void stop() {
        stopping = true;
        if (watcher.joinable()) {
            watcher.join();
        }
    }
    std::set<std::string> seen;        // names read, whole
    std::vector<std::string> unwhole;  // names that were not a whole PNG when first seen

  private:
    void watch() {
        while (!stopping) {
            DIR* directory = opendir(folder.c_str());
            if (directory == nullptr) {
                continue;
            }
            while (dirent* entry = readdir(directory)) {
                const std::string name = entry->d_name;
                if (name.rfind("snap_", 0) != 0 || seen.count(name) != 0 ||
                    std::find(unwhole.begin(), unwhole.end(), name) != unwhole.end()) {
                    continue;
                }
                RgbImage image;
                if (decodePng(folder + "/" + name, image)) {
                    seen.insert(name);
                } else {
                    unwhole.push_back(name);
                }
            }
            closedir(directory);
        }
    }
    std::string folder;
    std::atomic<bool> stopping{false};
    std::thread watcher;
};

enum class Ending { escape, sigterm };

class ProgramHeldSnapshot : public testing::TestWithParam<Ending> {
  protected:
    void SetUp() override {
        logDirectory = freshTempDirectory(std::string("held_p_") +
                                          (GetParam() == Ending::escape ? "escape" : "sigterm"));
        ASSERT_TRUE(session.start(logDirectory)) << "no display server";
    }
    void TearDown() override {
        session.xdotool({"keyup", "p"});
        probed.stop();
        if (!HasFailure()) {
            probed.run.removeFiles();
            std::filesystem::remove_all(logDirectory);
        }
    }
    std::string logDirectory;
    XSession session;
    ProbedRun probed;
};

TEST_P(ProgramHeldSnapshot, FramesGoOnAndTheRunEndsAtOnceWithEverySnapshotWhole) {
    const ShownWindow shown =
        startAndShowWindow(session, probed, {"--window"}, nullptr, {632, 576});
    ASSERT_NE(shown.window, 0u) << shown.failure;
    FolderWatcher watcher(probed.run.directory);
    // Held, P repeats at the server's rate, faster than a snapshot is written. Once the repeats
    // have begun, the frames must go on.
    const std::int64_t keysBefore = probed.keysTaken();
    ASSERT_TRUE(session.xdotool({"keydown", "p"}));
    ASSERT_TRUE(waitUntil([&] { return probed.keysTaken() >= keysBefore + 5; }, stepSeconds))
        << "the key does not repeat";
    const std::int64_t framesBefore = probed.frames();
    const bool framesWentOn = probed.waitForMoreFrames(30, stepSeconds);
    // The hold itself: repeats keep coming all the while.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::int64_t framesHeld = probed.frames() - framesBefore;
    ASSERT_TRUE(session.xdotool({"keyup", "p"}));
    const auto asked = std::chrono::steady_clock::now();
    if (GetParam() == Ending::escape) {
        ASSERT_TRUE(session.xdotool({"key", "Escape"}));
    } else {
        ASSERT_EQ(kill(probed.run.process.pid, SIGTERM), 0);
    }
    ASSERT_TRUE(waitForExit(probed.run.process, stepSeconds)) << "the run did not end";
    const double endSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    std::printf("held P: %lld frames shown while held, the end %.2f s after it was asked\n",
                static_cast<long long>(framesHeld), endSeconds);
    EXPECT_EQ(probed.run.process.exitStatus, 0);
    EXPECT_TRUE(framesWentOn) << "the frames stopped while P was held";
    // Whatever is still being written when the run ends is finished first; then the watcher
    // has seen every file there is.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    watcher.stop();
    EXPECT_TRUE(watcher.unwhole.empty())
        << watcher.unwhole.size() << " snapshots were seen before they were whole, as "
        << watcher.unwhole.front();
    int files = 0;
    for (const std::string& name : probed.run.files()) {
        RgbImage image;
        EXPECT_TRUE(decodePng(probed.run.file(name), image)) << name << " is not a whole PNG";
        EXPECT_EQ(name.rfind("snap_632_x_576_", 0), 0u) << "stray file " << name;
        ++files;
    }
    EXPECT_GT(files, 1) << "the held key made no snapshots";
}

INSTANTIATE_TEST_SUITE_P(Endings, ProgramHeldSnapshot,
                         testing::Values(Ending::escape, Ending::sigterm),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return std::string(info.param == Ending::escape ? "Escape"
                                                                             : "Sigterm");
                         });

}  // namespace
