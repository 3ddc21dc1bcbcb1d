// The kaleidoscope after a long run: at 18 hours and at 100 days of scene time (reached through
// the clock's counter seam, without waiting), the time still advances in the steps a float can
// hold, the tiles keep cycling, the automatic change of symmetry keeps coming, and frames show.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "effects/create_effect.h"
#include "effects/photo_zoom_effect.h"
#include "scene/scene.h"
#include "scene/scene_clock.h"
#include "support/manual_clock.h"
#include "support/offscreen_gl.h"

namespace {

constexpr int viewSize = 64;                // pixels, square
constexpr std::int64_t frameNs = 16666667;  // one frame at 60 Hz
constexpr double watchedSeconds = 250.0;    // two tile cycles and four automatic changes

constexpr std::int64_t counterStart = 7000000000;  // ns; the counter does not start at zero

// Spacing of floats at x: the smallest step the scene time can take there.
float floatStep(float x) {
    return std::nextafter(x, 2.0f * x) - x;
}

struct LongRun {
    const char* name;
    double seconds;  // scene time at which the watch begins
};

void PrintTo(const LongRun& run, std::ostream* out) {
    *out << run.name;
}

class LongRunTest : public ::testing::TestWithParam<LongRun> {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(createOffscreenGL(gl, viewSize, viewSize)); }
    static void TearDownTestSuite() { destroyOffscreenGL(gl); }

    void SetUp() override {
        useManualClock(1000000000, counterStart);
        symmetryTransition = {};
        lastSymmetrySwitch = 0.0f;
        // The first scene starts the clock; the one watched is built after the long run, as
        // after a change of display mode, so its tiles are spread over their cycle as usual.
        { Scene first(viewSize, viewSize, createEffect); }
        advanceManualClock(std::int64_t(GetParam().seconds * 1e9));
        lastSymmetrySwitch = float(GetParam().seconds - 30.0);
        scene = std::make_unique<Scene>(viewSize, viewSize, createEffect);
    }

    void TearDown() override {
        scene.reset();
        useMonotonicClock();
    }

    double trueSeconds() const { return double(manualCount() - counterStart) * 1e-9; }

    // Red plus green plus blue over the whole view.
    long viewBrightness() const {
        std::vector<unsigned char> pixels(viewSize * viewSize * 4);
        glReadPixels(0, 0, viewSize, viewSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        long sum = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
        }
        return sum;
    }

    static inline OffscreenGL gl = {};
    std::unique_ptr<Scene> scene;
};

TEST_P(LongRunTest, KeepsMovingInFloatSteps) {
    auto* effect = static_cast<PhotoZoomEffect*>(scene->effect.get());
    float previousTime = scene->time;
    int timeSteps = 0;
    int restarts[photoTileCount] = {};
    float brightest[photoTileCount] = {};
    float previousPhase[photoTileCount];
    for (int i = 0; i < photoTileCount; ++i) {
        previousPhase[i] = effect->tiles[i].phase;
    }
    std::vector<float> switches;
    float previousSwitch = lastSymmetrySwitch;
    int glidingFrames = 0;
    long darkFrames = 0;
    long drawnFrames = 0;

    const int frames = int(watchedSeconds * 1e9 / double(frameNs));
    for (int frame = 0; frame < frames; ++frame) {
        advanceManualClock(frameNs);
        // One frame in sixty is drawn for real; the others take the frame's own steps without
        // OpenGL, which keeps the watch of four minutes short.
        const bool drawn = frame % 60 == 0;
        if (drawn) {
            scene->draw(mirrorsRequested);
        } else {
            scene->update();
            scene->frameSymmetry();
        }
        // The time never goes back, moves by whole float steps, and stays within one step of
        // the true reading.
        const float step = floatStep(scene->time);
        ASSERT_GE(scene->time, previousTime);
        ASSERT_LE(std::fabs(double(scene->time) - trueSeconds()), double(step) + 0.001);
        if (scene->time != previousTime) {
            float moved = scene->time - previousTime;
            ASSERT_EQ(std::fmod(moved, step), 0.0f) << "moved by " << moved;
            ++timeSteps;
        }
        previousTime = scene->time;

        for (int i = 0; i < photoTileCount; ++i) {
            const PhotoTile& tile = effect->tiles[i];
            if (tile.phase < previousPhase[i]) {
                ++restarts[i];
            }
            previousPhase[i] = tile.phase;
            brightest[i] = std::max(brightest[i], tile.alpha);
        }
        if (lastSymmetrySwitch != previousSwitch) {
            switches.push_back(lastSymmetrySwitch);
            previousSwitch = lastSymmetrySwitch;
        }
        if (symmetryTransition.active) {
            ++glidingFrames;
        }
        if (drawn) {
            ++drawnFrames;
            if (viewBrightness() == 0) {
                ++darkFrames;
            }
        }
    }

    // At 60 frames a second the time moves nearly every frame while a step is shorter than a
    // frame (1/256 s at 18 hours), and once a second at 100 days, where a float holds no less.
    EXPECT_GE(timeSteps,
              int(watchedSeconds * std::min(60.0, 1.0 / double(floatStep(scene->time)))) * 9 / 10);
    for (int i = 0; i < photoTileCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GE(restarts[i], 2) << "a 120-second cycle ends twice in 250 s";
        EXPECT_GT(brightest[i], 0.95f) << "each tile fades fully in once per cycle";
    }
    ASSERT_GE(switches.size(), 4u) << "an automatic change every 60 s";
    for (std::size_t i = 1; i < switches.size(); ++i) {
        float gap = switches[i] - switches[i - 1];
        EXPECT_GT(gap, 60.0f);
        EXPECT_LE(gap, 60.0f + 1.0f + 2.0f * floatStep(switches[i]))
            << "one frame or step late at most";
    }
    EXPECT_GT(glidingFrames, 0);
    EXPECT_GT(drawnFrames, 0);
    EXPECT_EQ(darkFrames, 0) << "two tiles are always visible while they are spread over the cycle";
}

INSTANTIATE_TEST_SUITE_P(Clock, LongRunTest,
                         ::testing::Values(LongRun{"EighteenHours", 18.0 * 3600.0},
                                           LongRun{"HundredDays", 100.0 * 86400.0}),
                         [](const ::testing::TestParamInfo<LongRun>& info) {
                             return info.param.name;
                         });

}  // namespace
