// A real scene in an offscreen GL context, with the process-wide clock, transition and counter
// put back to a known state for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "effects/create_effect.h"
#include "scene/scene.h"
#include "scene/scene_clock.h"
#include "support/manual_clock.h"
#include "support/offscreen_gl.h"

class SceneTest : public ::testing::Test {
  protected:
    // The hand-moved counter counts nanoseconds unless a test says otherwise, and does not start
    // at zero.
    static constexpr std::int64_t countsPerSecond = 1000000000;
    static constexpr std::int64_t counterStart = 5000000000;

    static void SetUpTestSuite() { ASSERT_TRUE(createOffscreenGL(gl, 64, 64)); }
    static void TearDownTestSuite() { destroyOffscreenGL(gl); }

    void SetUp() override {
        useManualClock(countsPerSecond, counterStart);
        symmetryTransition = {};
        scene = std::make_unique<Scene>(64, 48, createEffect);
    }

    void TearDown() override {
        scene.reset();
        useMonotonicClock();
    }

    int currentIndex() const { return int(scene->current - scene->symmetries); }

    static inline OffscreenGL gl = {};
    std::unique_ptr<Scene> scene;
};
