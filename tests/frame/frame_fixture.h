// A real scene in an offscreen GL context with the clock on a hand-moved counter, and the
// process-wide transition and automatic-change time cleared for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "effects/create_effect.h"
#include "effects/photo_zoom_effect.h"
#include "scene/scene.h"
#include "support/frame_capture.h"
#include "support/manual_clock.h"
#include "support/offscreen_gl.h"

class FrameTest : public ::testing::Test {
  protected:
    // Large enough for every view the frame tests draw; a scene's viewport takes the lower left.
    static constexpr int contextSide = 320;

    static void SetUpTestSuite() { ASSERT_TRUE(createOffscreenGL(gl, contextSide, contextSide)); }
    static void TearDownTestSuite() { destroyOffscreenGL(gl); }

    void SetUp() override {
        useManualClock();
        symmetryTransition = {};
        lastSymmetrySwitch = 0.0f;
    }

    void TearDown() override {
        scene.reset();
        useMonotonicClock();
        symmetryTransition = {};
        lastSymmetrySwitch = 0.0f;
    }

    // A new scene at the manual clock's present reading.
    void makeScene(int width, int height) {
        scene.reset();
        scene = std::make_unique<Scene>(width, height, createEffect);
    }

    // One frame at that scene time, as the shell draws it.
    void drawAt(double seconds, unsigned request = mirrorsRequested) {
        setManualClock(seconds);
        scene->draw(request);
    }

    // The view's pixels at that time with the chosen drawing, the symmetry held at the table's
    // entry and no automatic change due.
    std::vector<std::uint8_t> frameAt(double seconds, int symmetryIndex, bool mirrors,
                                      bool onePass) {
        currentEffect->drawsTilePairs = onePass;
        lastSymmetrySwitch = float(seconds);
        symmetryTransition = {};
        scene->selectSymmetry(symmetryIndex, false);
        drawAt(seconds, mirrors ? mirrorsRequested : 0u);
        std::vector<std::uint8_t> rgb;
        readFrame(scene->viewWidth, scene->viewHeight, rgb);
        return rgb;
    }

    static inline OffscreenGL gl = {};
    std::unique_ptr<Scene> scene;
};
