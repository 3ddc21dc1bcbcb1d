// The render scale and the software renderer's threads end to end: the real program, reduced by
// --render-scale or by its own choice for a big window, still snaps exactly what is on the screen,
// and Mesa's llvmpipe draws with the threads chosen for the window and the way it is drawn unless
// LP_NUM_THREADS says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/png_file.h"
#include "support/probed_run.h"
#include "support/program_session.h"
#include "support/program_window.h"
#include "support/rgb_image.h"

namespace {

constexpr double startSeconds = 60.0;  // generous: a loaded machine is slow to start
constexpr double stepSeconds = 30.0;   // for one window or file to come

class ProgramRenderScale : public testing::Test {
  protected:
    void SetUp() override {
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        logDirectory = (std::filesystem::temp_directory_path() /
                        ("glimmerdale_x_" + std::to_string(getpid()) + "_" + test))
                           .string();
        std::filesystem::create_directories(logDirectory);
    }
    void TearDown() override {
        probed.stop();
        unsetenv("LP_NUM_THREADS");
        if (!HasFailure()) {
            std::filesystem::remove_all(run.directory);
            std::filesystem::remove(run.log);
            std::filesystem::remove_all(logDirectory);
        }
    }

    // Takes snapshots until one is written while its frame is still on the screen, and expects
    // the two to be the same picture. The runs draw a frame a second (--max-fps 1) for it.
    void expectSnapshotIsTheScreen(Window window, int width, int height) {
        RgbImage snapshot;
        RgbImage screen;
        const std::string size = std::to_string(width) + "_x_" + std::to_string(height);
        ASSERT_TRUE(snapshotBesideTheScreen(session, probed, window, size, snapshot, screen))
            << "a frame was shown between every key and its capture";
        ASSERT_EQ(snapshot.width, width);
        ASSERT_EQ(snapshot.height, height);
        EXPECT_EQ(meanDifference(snapshot, screen), 0.0);
        const double aside = meanDifference(snapshot, screen, 12);
        EXPECT_GT(aside, 10.0) << "a picture without detail shows nothing";
        EXPECT_LT(mirrorDifference(boxBlur(snapshot, 1)), 0.1 * aside) << "not mirror-symmetric";
    }

    // Mesa names its rasterizer threads "llvmpipe-N".
    int softwareRendererThreads() {
        int threads = 0;
        const std::string tasks = "/proc/" + std::to_string(run.process.pid) + "/task";
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            threads += name.rfind("llvmpipe-", 0) == 0 ? 1 : 0;
        }
        return threads;
    }

    std::string logDirectory;
    XSession session;
    ProbedRun probed;
    ProgramRun& run = probed.run;  // process, directory and log of the program
};

TEST_F(ProgramRenderScale, AtHalfTheSizeASnapshotHoldsExactlyTheScreen) {
    ASSERT_TRUE(session.start(logDirectory)) << "no display server";
    const ShownWindow shown =
        startAndShowWindow(session, probed, {"--window", "--render-scale", "0.5", "--max-fps", "1"},
                           nullptr, {632, 576});
    ASSERT_NE(shown.window, 0u) << shown.failure;
    expectSnapshotIsTheScreen(shown.window, 632, 576);
}

// A window made larger than a megapixel is drawn reduced by the program's own choice.
TEST_F(ProgramRenderScale, AWindowGrownPastAMegapixelStillSnapsWhatIsOnTheScreen) {
    ASSERT_TRUE(session.start(logDirectory, "1600x1200x24")) << "no display server";
    const ShownWindow shown =
        startAndShowWindow(session, probed, {"--window", "--max-fps", "1"}, nullptr, {632, 576});
    ASSERT_NE(shown.window, 0u) << shown.failure;
    const Window window = shown.window;
    ASSERT_TRUE(session.xdotool({"windowsize", std::to_string(window), "1250", "1000"}));
    WindowPlace place;
    ASSERT_EQ(waitForProgramWindow(session, {1250, 1000}, place, startSeconds), window)
        << "no focused window of 1250 x 1000; last seen " << place.width << " x " << place.height;
    ASSERT_TRUE(session.drawingGoesOn(window, stepSeconds));
    expectSnapshotIsTheScreen(window, 1250, 1000);
}

TEST_F(ProgramRenderScale, TheSoftwareRendererGetsOneThreadForTheWindowUnlessTheUserSaysMore) {
    ASSERT_TRUE(session.start(logDirectory)) << "no display server";
    for (const char* users : {static_cast<const char*>(nullptr), "3"}) {
        SCOPED_TRACE(users != nullptr ? std::string("LP_NUM_THREADS=") + users : "unset");
        if (users != nullptr) {
            setenv("LP_NUM_THREADS", users, 1);
        } else {
            unsetenv("LP_NUM_THREADS");
        }
        const ShownWindow shown =
            startAndShowWindow(session, probed, {"--window"}, nullptr, {632, 576});
        ASSERT_NE(shown.window, 0u) << shown.failure;
        EXPECT_EQ(softwareRendererThreads(), users != nullptr ? 3 : 1);
        ASSERT_TRUE(session.xdotool({"key", "Escape"}));
        ASSERT_TRUE(waitForExit(run.process, stepSeconds));
        EXPECT_EQ(run.process.exitStatus, 0);
    }
}

// Desktop full screen at 1920 x 1080 is drawn at a third of a megapixel and stretched: two
// threads.
TEST_F(ProgramRenderScale, DesktopFullScreenAtFullHdGetsTwoThreads) {
    ASSERT_TRUE(session.start(logDirectory, "1920x1080x24")) << "no display server";
    unsetenv("LP_NUM_THREADS");
    const ShownWindow shown =
        startAndShowWindow(session, probed, {"--desktop", "--max-fps", "1"}, nullptr, {1920, 1080});
    ASSERT_NE(shown.window, 0u) << shown.failure;
    EXPECT_EQ(softwareRendererThreads(), 2);
    expectSnapshotIsTheScreen(shown.window, 1920, 1080);
}

// Drawn with the wedge once, a 1024 x 768 screen costs less than half its pixels, and one thread
// draws it where every copy drawn takes two.
TEST_F(ProgramRenderScale, FullScreenWithTheWedgeDrawnOnceGetsOneThread) {
    ASSERT_TRUE(session.start(logDirectory)) << "no display server";
    unsetenv("LP_NUM_THREADS");
    const struct {
        std::vector<std::string> arguments;
        int threads;
    } cases[] = {
        {{"--desktop", "--max-fps", "1"}, 2},
        {{"--desktop", "--wedge-once", "--max-fps", "1"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        const ShownWindow shown =
            startAndShowWindow(session, probed, c.arguments, nullptr, {1024, 768});
        ASSERT_NE(shown.window, 0u) << shown.failure;
        EXPECT_EQ(softwareRendererThreads(), c.threads);
        expectSnapshotIsTheScreen(shown.window, 1024, 768);
        ASSERT_TRUE(session.xdotool({"key", "Escape"}));
        ASSERT_TRUE(waitForExit(run.process, stepSeconds));
        EXPECT_EQ(run.process.exitStatus, 0);
    }
}

}  // namespace
