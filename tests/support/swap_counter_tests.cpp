// The swap counter that the peer benchmark preloads into Debian's GL screen savers and glxgears:
// a GL window of the test's own shows a known number of frames through libGL's glXSwapBuffers or
// libEGL's eglSwapBuffers, and the shared count must say exactly that many, held to the pace
// when one is asked for, and the window must still be shown when no count is asked for.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/glx_swap_counter.h"
#include "support/probed_run.h"
#include "support/program_session.h"

namespace {

struct SwapCase {
    const char* name;
    const char* swapThrough;  // "glx" or "egl", as swap_frames takes it
    int frames;               // shown by the window
    int pace;                 // frames a second the counter holds the swaps to; 0: none
    bool counted;             // a count file is given
};

// Names the case in the test's output, rather than its bytes.
void PrintTo(const SwapCase& c, std::ostream* out) {
    *out << c.name;
}

class SwapCounter : public testing::TestWithParam<SwapCase> {
  protected:
    void SetUp() override {
        work = freshTempDirectory(std::string("swap_counter_") + GetParam().name);
        ASSERT_TRUE(session.start(work)) << "no display server";
    }
    void TearDown() override {
        stopChild(window);
        unmapSwapCount(count);
        if (!HasFailure()) {
            std::filesystem::remove_all(work);
        }
    }

    XSession session;
    std::string work;
    ChildProcess window;
    SwapCount* count = nullptr;
};

TEST_P(SwapCounter, CountsEveryFrameShownAndHoldsThePace) {
    const SwapCase& c = GetParam();
    const std::string countPath = work + "/swaps";
    // What the environment preloads already stays preloaded after the counter: the sanitizer
    // pass keeps Mesa's driver loaded that way.
    std::string preload = swapCounterPreload();
    if (const char* inherited = std::getenv("LD_PRELOAD"); inherited != nullptr && *inherited) {
        preload += std::string(":") + inherited;
    }
    std::vector<std::string> command = {"env", "LD_PRELOAD=" + preload};
    if (c.counted) {
        count = mapSwapCount(countPath.c_str(), true);
        ASSERT_NE(count, nullptr);
        command.push_back(std::string(swapCountFileVariable) + "=" + countPath);
    }
    if (c.pace > 0) {
        command.push_back(std::string(swapPaceVariable) + "=" + std::to_string(c.pace));
    }
    command.insert(command.end(),
                   {GLIMMERDALE_SWAP_FRAMES, c.swapThrough, std::to_string(c.frames)});
    const std::string log = work + "/swap_frames.log";
    ASSERT_TRUE(startChild(window, command, work, session.displayName, log));
    ASSERT_TRUE(waitForExit(window, 60.0)) << "the window did not end; see " << log;
    EXPECT_EQ(window.exitStatus, 0) << "see " << log;
    if (!c.counted) {
        return;
    }
    EXPECT_EQ(swapsSoFar(count), c.frames);
    EXPECT_GT(count->firstSwapNs, 0);
    if (c.pace > 0) {
        // Never faster than the pace; a loaded machine can only make it slower.
        const std::int64_t period = std::int64_t(1e9 / c.pace);
        EXPECT_GE(count->lastSwapNs - count->firstSwapNs, (c.frames - 1) * period);
    }
}

INSTANTIATE_TEST_SUITE_P(SwapsThroughEither, SwapCounter,
                         testing::Values(SwapCase{"glx", "glx", 25, 0, true},
                                         SwapCase{"egl", "egl", 25, 0, true},
                                         SwapCase{"glx_paced", "glx", 10, 50, true},
                                         SwapCase{"egl_paced", "egl", 10, 50, true},
                                         SwapCase{"egl_uncounted", "egl", 5, 0, false}),
                         [](const testing::TestParamInfo<SwapCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
