// The pacing of frames where the buffer swap does not wait for the display.
#include <gtest/gtest.h>

#include "shell/frame_pacer.h"

namespace {

constexpr std::int64_t millisecond = 1000000;  // nanoseconds

TEST(FramePacer, InactiveNeverWaits) {
    FramePacer pacer{};
    pacer.stop();
    pacer.frameShown(5 * millisecond);
    EXPECT_EQ(pacer.waitBefore(5 * millisecond), 0);
}

TEST(FramePacer, WaitsOnePeriodOfTheRefreshRateAfterAFrame) {
    struct Case {
        int refreshRate;      // Hz as the display says; 0 when unknown
        std::int64_t period;  // nanoseconds
    };
    const Case cases[] = {{60, 16666666}, {0, 16666666}, {-1, 16666666}, {75, 13333333}};
    for (const Case& c : cases) {
        FramePacer pacer{};
        pacer.start(c.refreshRate, 1000 * millisecond);
        EXPECT_EQ(pacer.waitBefore(1000 * millisecond), 0) << c.refreshRate;
        pacer.frameShown(1002 * millisecond);
        EXPECT_EQ(pacer.waitBefore(1002 * millisecond),
                  1000 * millisecond + c.period - 1002 * millisecond)
            << c.refreshRate;
        EXPECT_EQ(pacer.waitBefore(1000 * millisecond + c.period), 0) << c.refreshRate;
    }
}

TEST(FramePacer, KeepsItsScheduleWithoutDrift) {
    FramePacer pacer{};
    pacer.start(50, 0);  // 20 ms
    // Frames shown a little late each time are still due on the 20 ms grid.
    for (int frame = 1; frame <= 100; ++frame) {
        std::int64_t now = (frame - 1) * 20 * millisecond + 3 * millisecond;
        pacer.frameShown(now);
    }
    EXPECT_EQ(pacer.nextFrame, 100 * 20 * millisecond);
}

TEST(FramePacer, ALateFrameIsNotFollowedByABurst) {
    FramePacer pacer{};
    pacer.start(50, 0);
    pacer.frameShown(200 * millisecond);  // ten periods late
    EXPECT_EQ(pacer.waitBefore(200 * millisecond), 0);
    pacer.frameShown(201 * millisecond);
    EXPECT_EQ(pacer.waitBefore(201 * millisecond), 19 * millisecond);
}

}  // namespace
