// The real program under Xvfb, worn hard: hundreds of display-mode toggles with F1, and a storm of
// keys over every command. It must keep drawing, keep its footprint flat, number its snapshots
// without a gap, leave no GL context behind a window, and still end with status 0 on Escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/probed_run.h"

namespace {

constexpr double startSeconds = 60.0;  // a loaded 2-core machine is slow to start
constexpr double stepSeconds = 30.0;   // for one window, frame or exit to come
constexpr int toggles = 200;
constexpr int settledToggles = 10;             // the first toggles may still grow caches and pools
constexpr long residentGrowthKiB = 16 * 1024;  // what a flat footprint may drift; one leaked
                                               // scene's textures alone are about 3 MiB
// AddressSanitizer keeps freed memory in quarantine, so resident memory grows there whatever the
// program does; in that build LeakSanitizer checks the program's memory at exit instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentMemoryTellsLeaks = false;
#else
constexpr bool residentMemoryTellsLeaks = true;
#endif

class ProgramSoak : public testing::Test {
  protected:
    void SetUp() override {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        logDirectory = freshTempDirectory("soak_" + test);
        ASSERT_TRUE(session.start(logDirectory)) << "no display server";
    }

    void TearDown() override {
        probed.stop();
        if (!HasFailure()) {
            probed.run.removeFiles();
            std::filesystem::remove_all(logDirectory);
        }
    }

    // Starts the program full screen: with the screen at 1024 x 768 every toggle is granted, so
    // no "Mode Switch Failed" box interrupts the run.
    void startFullScreen() {
        ASSERT_TRUE(probed.start(session, "soak")) << "cannot start " << programPath();
        ASSERT_TRUE(probed.run.answerStartQuestion(session, "Return")) << "no start-up question";
        ASSERT_TRUE(probed.waitForWindowsCreated(1, startSeconds));
        ASSERT_TRUE(probed.waitForMoreFrames(2, startSeconds)) << "the first window draws nothing";
        ASSERT_TRUE(waitForProgramFocus(session, stepSeconds)) << "the window never has the focus";
    }

    // F1, then the next window is made and draws.
    bool toggle(std::int64_t windowsBefore) {
        return session.xdotool({"key", "F1"}) &&
               probed.waitForWindowsCreated(windowsBefore + 1, stepSeconds) &&
               probed.waitForMoreFrames(2, stepSeconds) &&
               waitForProgramFocus(session, stepSeconds);
    }

    bool endsWithStatusZero() {
        ChildProcess& process = probed.run.process;
        return session.xdotool({"key", "Escape"}) && waitForExit(process, stepSeconds) &&
               process.exitStatus == 0;
    }

    std::string logDirectory;
    XSession session;
    ProbedRun probed;
};

TEST_F(ProgramSoak, TwoHundredTogglesKeepDrawingWithAFlatFootprint) {
    startFullScreen();
    const ProbeCounters& counters = *probed.counters;
    const std::int64_t firstTextures = counters.largestTextureName;
    ASSERT_GT(firstTextures, 0) << "the first window made no textures";

    ProcessFootprint settled = {};
    ProcessFootprint last = {};
    for (int i = 1; i <= toggles; ++i) {
        ASSERT_TRUE(toggle(counters.windowsCreated)) << "toggle " << i;
        // The same display mode every second toggle: compare like with like.
        if (i % 2 == 0) {
            ProcessFootprint now;
            ASSERT_TRUE(readFootprint(probed.run.process.pid, now));
            if (i == settledToggles) {
                settled = now;
            } else if (i > settledToggles) {
                EXPECT_EQ(now.openFiles, settled.openFiles) << "toggle " << i;
                EXPECT_EQ(now.threads, settled.threads) << "toggle " << i;
            }
            last = now;
        }
        // A window's textures go with its context: the new window names them afresh.
        ASSERT_EQ(counters.largestTextureName, firstTextures) << "toggle " << i;
        ASSERT_EQ(counters.contextsCreated - counters.contextsDeleted, 1) << "toggle " << i;
    }
    RecordProperty("settledResidentKiB", int(settled.residentKiB));
    RecordProperty("lastResidentKiB", int(last.residentKiB));
    RecordProperty("threads", settled.threads);
    RecordProperty("openFiles", settled.openFiles);
    if (residentMemoryTellsLeaks) {
        EXPECT_LE(last.residentKiB - settled.residentKiB, residentGrowthKiB)
            << "resident memory went from " << settled.residentKiB << " KiB to "
            << last.residentKiB;
    }
    EXPECT_EQ(counters.windowsOutlivedByContext, 0) << "a GL context outlived its window";
    EXPECT_EQ(counters.largestTextureEver, firstTextures);
    EXPECT_EQ(counters.messageBoxes, 1) << "only the start-up question";
    EXPECT_TRUE(probed.waitForMoreFrames(10, stepSeconds));

    ASSERT_TRUE(endsWithStatusZero());
    EXPECT_EQ(counters.windowsCreated, toggles + 1);
    EXPECT_EQ(counters.windowsDestroyed, toggles + 1);
    EXPECT_EQ(counters.contextsDeleted, counters.contextsCreated);
}

// Every kind of key the program may meet: its commands and the keys it must ignore. F1 is left
// to the end of each burst, and f, which switches full screen too, left out, so that all keys
// before it reach the window it ends; P comes in the storm's own places. Space is left out too:
// a burst that left the run paused would leave the next window without frames to wait for.
std::vector<std::string> stormKeys() {
    std::vector<std::string> keys;
    for (char digit = '1'; digit <= '7'; ++digit) {
        keys.push_back(std::string(1, digit));
    }
    for (const char* keypad : {"KP_0", "KP_1", "KP_2", "KP_3", "KP_4", "KP_5", "KP_6", "KP_7",
                               "KP_8", "KP_9", "KP_Enter", "Num_Lock"}) {
        keys.push_back(keypad);
    }
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        if (letter != 'p' && letter != 'f') {
            keys.push_back(std::string(1, letter));
            keys.push_back(std::string("shift+") + letter);
        }
    }
    for (const char* other :
         {"Shift_L", "Shift_R", "Caps_Lock", "8", "9", "0", "F2", "F12", "Tab", "Return"}) {
        keys.push_back(other);
    }
    return keys;
}

struct SnapshotName {
    int width;   // pixels
    int height;  // pixels
    int number;  // the snapshot's place in the run
};

bool parseSnapshotName(const std::string& name, SnapshotName& parsed) {
    int consumed = 0;
    return std::sscanf(name.c_str(), "snap_%d_x_%d_%d.png%n", &parsed.width, &parsed.height,
                       &parsed.number, &consumed) == 3 &&
           std::size_t(consumed) == name.size();
}

TEST_F(ProgramSoak, KeyStormOverEveryCommandLeavesGapFreeSnapshotsAndEscapeStillEnds) {
    constexpr int bursts = 10;            // each ends with F1
    constexpr int keysPerBurst = 1000;    // 10,000 keys in all
    constexpr int snapshotsPerBurst = 5;  // P, Shift+P, and P with Caps Lock on
    startFullScreen();
    const std::vector<std::string> keys = stormKeys();
    std::mt19937 random(20261218);  // the same storm every run
    int snapshotsAsked = 0;
    for (int burst = 0; burst < bursts; ++burst) {
        std::vector<std::string> arguments = {"key", "--delay", "0"};
        for (int k = 0; k < keysPerBurst - 1; ++k) {
            arguments.push_back(keys[random() % keys.size()]);
            if (k % (keysPerBurst / snapshotsPerBurst) == 0) {
                const char* const snapshotKeys[] = {"p", "shift+p", "Caps_Lock p Caps_Lock"};
                std::string key = snapshotKeys[(burst + k) % 3];
                // Caps Lock around p: split into three keys, so the lock ends where it began.
                std::size_t start = 0;
                for (std::size_t space; (space = key.find(' ', start)) != std::string::npos;
                     start = space + 1) {
                    arguments.push_back(key.substr(start, space - start));
                }
                arguments.push_back(key.substr(start));
                ++snapshotsAsked;
            }
        }
        arguments.push_back("F1");
        const std::int64_t windowsBefore = probed.counters->windowsCreated;
        ASSERT_TRUE(session.xdotool(arguments)) << "burst " << burst;
        ASSERT_TRUE(probed.waitForWindowsCreated(windowsBefore + 1, startSeconds))
            << "burst " << burst << " did not end in a new window";
        ASSERT_TRUE(probed.waitForMoreFrames(2, stepSeconds)) << "burst " << burst;
        ASSERT_TRUE(waitForProgramFocus(session, stepSeconds)) << "burst " << burst;
    }

    // A snapshot is named once it is written, and the run writes the last one before it ends.
    EXPECT_EQ(probed.counters->messageBoxes, 1);
    ASSERT_TRUE(endsWithStatusZero());
    std::set<int> numbers;
    for (const std::string& name : probed.run.files()) {
        SnapshotName parsed;
        ASSERT_TRUE(parseSnapshotName(name, parsed)) << "stray file " << name;
        // Full screen, or the window of the 1024 x 768 request.
        EXPECT_TRUE((parsed.width == 1024 && parsed.height == 768) ||
                    (parsed.width == 1016 && parsed.height == 704))
            << name;
        EXPECT_TRUE(numbers.insert(parsed.number).second) << "number used twice: " << name;
    }
    ASSERT_EQ(int(numbers.size()), snapshotsAsked);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), snapshotsAsked) << "a gap in the numbers";
}

}  // namespace
