// The scene time: whole milliseconds of one process-wide clock, carried on across scenes.
#include <GL/gl.h>

#include <vector>

#include "scene_fixture.h"

namespace {

class SceneClockTest : public SceneTest {
  protected:
    float timeAfterSeconds(double seconds) {
        setManualClock(seconds);
        return sceneClock.tick();
    }

    std::int64_t start = counterStart;
};

std::vector<unsigned char> backBuffer() {
    std::vector<unsigned char> pixels(64 * 64 * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

TEST_F(SceneClockTest, FirstSceneStartsTheClockAtZero) {
    EXPECT_TRUE(sceneClock.started);
    EXPECT_EQ(sceneClock.startCount, start);
    EXPECT_EQ(sceneClock.frequency, 1000000000);
    EXPECT_EQ(scene->time, 0.0f);
}

TEST_F(SceneClockTest, TimeAdvancesInWholeMilliseconds) {
    EXPECT_EQ(timeAfterSeconds(0.0009999), 0.0f);
    EXPECT_EQ(timeAfterSeconds(0.001), float(1 * double(0.001f)));
    EXPECT_EQ(timeAfterSeconds(0.0019999), float(1 * double(0.001f)));
    EXPECT_EQ(timeAfterSeconds(2.5004), float(2500 * double(0.001f)));
}

TEST_F(SceneClockTest, OtherCounterFrequenciesTruncateTheSameWay) {
    useManualClock(3579545, 1000);  // a 3.58 MHz timer, and the clock not yet started
    EXPECT_EQ(sceneClock.start(), 0.0f);
    setManualCount(1000 + 3579545 + 3579);  // one second and 0.99987 ms
    EXPECT_EQ(sceneClock.tick(), float(1000 * double(0.001f)));
    setManualCount(1000 + 3579545 + 3580);  // one second and 1.00015 ms
    EXPECT_EQ(sceneClock.tick(), float(1001 * double(0.001f)));
}

TEST_F(SceneClockTest, LaterSceneContinuesTheRunningTime) {
    timeAfterSeconds(95.3);
    scene.reset();
    scene = std::make_unique<Scene>(64, 48, createEffect);
    EXPECT_EQ(scene->time, float(95300 * double(0.001f)));
    EXPECT_EQ(sceneClock.startCount, start);
    EXPECT_EQ(timeAfterSeconds(96.0), float(96000 * double(0.001f)));
}

// A pause holds the time where it was, and the time goes on from there, not from where the
// clock on the wall has got to; pausing or resuming twice changes nothing.
TEST_F(SceneClockTest, APauseHoldsTheTimeAndItGoesOnFromThere) {
    timeAfterSeconds(10.0);
    sceneClock.pause();
    EXPECT_EQ(timeAfterSeconds(15.0), 10.0f);
    sceneClock.pause();
    EXPECT_EQ(timeAfterSeconds(20.0), 10.0f);
    sceneClock.resume();
    EXPECT_EQ(sceneClock.tick(), 10.0f);
    EXPECT_EQ(timeAfterSeconds(21.5), float(11500 * double(0.001f)));
    sceneClock.resume();
    EXPECT_EQ(timeAfterSeconds(22.5), float(12500 * double(0.001f)));
    // A later scene of the run starts at the paused time too.
    sceneClock.pause();
    setManualClock(40.0);
    scene.reset();
    scene = std::make_unique<Scene>(64, 48, createEffect);
    EXPECT_EQ(scene->time, float(12500 * double(0.001f)));
}

TEST_F(SceneClockTest, LongRunsAdvanceInTheStepsAFloatCanHold) {
    struct Case {
        double from;  // seconds
        float step;   // spacing of floats there
    };
    for (Case c : {Case{16384.0, 1.0f / 512}, Case{65536.0, 1.0f / 128}}) {
        SCOPED_TRACE(c.from);
        float previous = timeAfterSeconds(c.from);
        EXPECT_EQ(previous, float(c.from));
        int steps = 0;
        for (int ms = 1; ms <= 100; ++ms) {
            float now = timeAfterSeconds(c.from + ms * 0.001);
            ASSERT_GE(now, previous);
            if (now != previous) {
                EXPECT_FLOAT_EQ(now - previous, c.step);
                ++steps;
            }
            previous = now;
        }
        EXPECT_GT(steps, 0);
    }
}

TEST_F(SceneClockTest, ClockKeepsCountingForMonthsOfNanoseconds) {
    // elapsed * 1000 would overflow 64 bits of nanoseconds after about 106 days.
    for (double days : {100.0, 200.0, 3000.0}) {
        SCOPED_TRACE(days);
        double seconds = days * 86400.0;
        EXPECT_EQ(timeAfterSeconds(seconds), float(seconds * 1000.0 * double(0.001f)));
    }
}

TEST_F(SceneClockTest, RedrawAtLastReadingDrawsTheSameFrameAndTheClockRunsOnAfter) {
    scene->resize(64, 64);
    setManualCount(start + 7300000000);
    scene->draw(mirrorsRequested);
    ASSERT_EQ(scene->time, float(7300 * double(0.001f)));
    const std::vector<unsigned char> shown = backBuffer();

    setManualCount(start + 9100000000);
    scene->redrawAtLastReading(mirrorsRequested);
    EXPECT_EQ(scene->time, float(7300 * double(0.001f)));
    EXPECT_EQ(backBuffer(), shown);
    EXPECT_FALSE(sceneClock.repeating);

    // Drawn at the counter's own time, the frame differs: the redraw did not merely draw again.
    scene->draw(mirrorsRequested);
    EXPECT_EQ(scene->time, float(9100 * double(0.001f)));
    EXPECT_NE(backBuffer(), shown);
}

TEST_F(SceneClockTest, RedrawBeforeAnyFrameRepeatsTheStartingReading) {
    setManualCount(start + 4000000000);
    scene->redrawAtLastReading(mirrorsRequested);
    EXPECT_EQ(scene->time, 0.0f);
}

}  // namespace
