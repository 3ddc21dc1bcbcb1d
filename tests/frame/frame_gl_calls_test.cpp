// The OpenGL calls of the scene and the photo-zoom effect, in their order and with their
// arguments, as the library makes them.
#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "scene/effect.h"
#include "support/gl_call_log.h"

namespace {

using Calls = std::vector<GlCall>;

// Names and the count of arguments must match; numbers to float precision, since most arguments
// are floats.
void expectCalls(const Calls& actual, const Calls& expected) {
    const std::size_t common = std::min(actual.size(), expected.size());
    for (std::size_t k = 0; k < common; ++k) {
        bool same = std::string(actual[k].name) == expected[k].name &&
                    actual[k].args.size() == expected[k].args.size();
        for (std::size_t a = 0; a < expected[k].args.size() && same; ++a) {
            double scale = std::max(1.0, std::abs(expected[k].args[a]));
            same = std::abs(actual[k].args[a] - expected[k].args[a]) <= 2e-7 * scale;
        }
        if (!same) {
            ADD_FAILURE() << "call " << k << ": " << describe(actual[k]) << ", expected "
                          << describe(expected[k]);
            return;
        }
    }
    EXPECT_EQ(actual.size(), expected.size());
    for (std::size_t k = common; k < actual.size(); ++k) {
        ADD_FAILURE() << "extra call " << k << ": " << describe(actual[k]);
    }
    for (std::size_t k = common; k < expected.size(); ++k) {
        ADD_FAILURE() << "missing call " << k << ": " << describe(expected[k]);
    }
}

class FrameGlCallsTest : public FrameTest {};

TEST_F(FrameGlCallsTest, AHiddenTileOrOneWithoutATextureMakesNoCallAtAll) {
    makeScene(64, 64);
    PhotoZoomEffect& effect = *currentEffect;
    PhotoTile tile = effect.tiles[0];
    tile.alpha = 0.0f;
    startGlLog();
    tile.render();
    EXPECT_TRUE(stopGlLog().empty());

    tile.alpha = 0.5f;
    const std::uint32_t texture = effect.pictures[0].texture;
    effect.pictures[0].texture = 0;
    startGlLog();
    tile.render();
    EXPECT_TRUE(stopGlLog().empty());
    effect.pictures[0].texture = texture;
}

// One quad per visible tile: turned by the scene time, scaled to cover the view.
TEST_F(FrameGlCallsTest, AVisibleTileDrawsOneTurnedScaledTexturedQuad) {
    const struct {
        int width;
        int height;
        double scale;
    } views[] = {
        {64, 64, 7.75}, {64, 48, 10.333333}, {48, 64, 10.333333}, {0, 48, 7.75}, {64, 0, 7.75}};
    for (const auto& view : views) {
        SCOPED_TRACE(std::to_string(view.width) + " x " + std::to_string(view.height));
        makeScene(64, 64);
        scene->resize(view.width, view.height);
        PhotoZoomEffect& effect = *currentEffect;
        PhotoTile& tile = effect.tiles[1];
        scene->time = 100.0f;
        tile.alpha = 0.625f;
        tile.texLeft = -1.5f;
        tile.texTop = -1.5f;
        tile.texWidth = 4.0f;
        tile.texHeight = 4.0f;
        startGlLog();
        tile.render();
        const double texture = effect.pictures[1].texture;
        expectCalls(stopGlLog(), {{"glPushMatrix", {}},
                                  {"glTranslatef", {0, 0, 0}},
                                  {"glRotatef", {150.0, 0, 0, 1}},
                                  {"glScalef", {view.scale, view.scale, view.scale}},
                                  {"glColor4f", {1, 1, 1, 0.625}},
                                  {"glBindTexture", {GL_TEXTURE_2D, texture}},
                                  {"glBegin", {GL_QUADS}},
                                  {"glTexCoord2f", {-1.5, 2.5}},
                                  {"glVertex3f", {-1, -1, 0}},
                                  {"glTexCoord2f", {2.5, 2.5}},
                                  {"glVertex3f", {1, -1, 0}},
                                  {"glTexCoord2f", {2.5, -1.5}},
                                  {"glVertex3f", {1, 1, 0}},
                                  {"glTexCoord2f", {-1.5, -1.5}},
                                  {"glVertex3f", {-1, 1, 0}},
                                  {"glEnd", {}},
                                  {"glPopMatrix", {}}});
    }
}

// Culling stays on after the copies; the depth test is off, since nothing is drawn at two depths.
TEST_F(FrameGlCallsTest, TheEffectSetsItsDrawingStateAroundTheCopiesKeepsCullingAndNoDepthTest) {
    makeScene(64, 64);
    startGlLog();
    scene->effect->beginRender();
    scene->effect->endRender();
    expectCalls(stopGlLog(), {{"glEnable", {GL_BLEND}},
                              {"glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}},
                              {"glEnable", {GL_CULL_FACE}},
                              {"glCullFace", {GL_BACK}},
                              {"glDisable", {GL_DEPTH_TEST}},
                              {"glEnable", {GL_TEXTURE_2D}},
                              {"glDisable", {GL_BLEND}},
                              {"glDisable", {GL_TEXTURE_2D}}});
}

TEST_F(FrameGlCallsTest, TheSceneSetsViewProjectionThenDepthStateAfterTheEffectsInit) {
    startGlLog();
    makeScene(64, 48);
    Calls calls = stopGlLog();
    ASSERT_GE(calls.size(), 11u);
    expectCalls(Calls(calls.begin(), calls.begin() + 5),
                {{"glViewport", {0, 0, 64, 48}},
                 {"glMatrixMode", {GL_PROJECTION}},
                 {"glLoadIdentity", {}},
                 {"gluPerspective", {90, 64.0 / 48.0, 1, 20}},
                 {"glMatrixMode", {GL_MODELVIEW}}});
    expectCalls(Calls(calls.end() - 6, calls.end()),
                {{"glDisable", {GL_LIGHTING}},
                 {"glClearColor", {0, 0, 0, 1}},
                 {"glClearDepth", {1}},
                 {"glEnable", {GL_DEPTH_TEST}},
                 {"glDepthFunc", {GL_LEQUAL}},
                 {"glHint", {GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST}}});
}

// A frame of a plain effect shows the scene's own calls alone.
TEST_F(FrameGlCallsTest, AFrameClearsPlacesTheCameraAndDrawsEachPairTurnedThenMirrored) {
    struct Case {
        const char* name;
        unsigned request;  // draw request
        float glide;       // wedge angle of a change under way, or 0 for table entry 0
    };
    const Case cases[] = {
        {"entry 0 mirrored", mirrorsRequested, 0.0f},
        {"an angle of 33 degrees during a change", mirrorsRequested, 33.0f},
        {"no mirrors", 0u, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeScene(64, 64);
        scene->effect = std::make_unique<Effect>(scene.get());
        scene->selectSymmetry(0, false);
        symmetryTransition = {};
        Symmetry shown = scene->symmetries[0];
        if (c.glide != 0.0f) {
            symmetryTransition.active = true;
            symmetryTransition.fromAngle = c.glide;
            symmetryTransition.toAngle = c.glide;
            symmetryTransition.startTime = 0.5f;
            symmetryTransition.duration = 2.0f;
            buildSymmetry(shown, c.glide);
        }
        const bool mirrors = c.request != 0;
        const double* plane0 = shown.clipPlanes[0];
        const double* plane1 = shown.clipPlanes[1];
        Calls expected = {{"glDrawBuffer", {GL_BACK}},
                          {"glClear", {GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT}},
                          {"glLoadIdentity", {}},
                          {"gluLookAt", {0, 0, 5.5, 1}},
                          {"glPushMatrix", {}}};
        if (mirrors) {
            expected.push_back({"glEnable", {GL_CLIP_PLANE0}});
            expected.push_back({"glEnable", {GL_CLIP_PLANE1}});
        }
        for (int i = 0; i < shown.wedgeCount; i += 2) {
            expected.push_back({"glPushMatrix", {}});
            expected.push_back({"glRotatef", {double(float(i) * shown.wedgeAngle), 0, 0, 1}});
            expected.push_back({"glFrontFace", {GL_CCW}});
            expected.push_back({"glClipPlane", {GL_CLIP_PLANE0, plane0[0], plane0[1], plane0[3]}});
            expected.push_back({"glClipPlane", {GL_CLIP_PLANE1, plane1[0], plane1[1], plane1[3]}});
            if (mirrors) {
                expected.push_back({"glScalef", {-1, 1, 1}});
                expected.push_back({"glFrontFace", {GL_CW}});
                expected.push_back(
                    {"glClipPlane", {GL_CLIP_PLANE0, plane0[0], plane0[1], plane0[3]}});
                expected.push_back(
                    {"glClipPlane", {GL_CLIP_PLANE1, plane1[0], plane1[1], plane1[3]}});
            }
            expected.push_back({"glPopMatrix", {}});
            if (!mirrors) {
                break;
            }
        }
        const Calls tail = {{"glDisable", {GL_CLIP_PLANE0}},
                            {"glDisable", {GL_CLIP_PLANE1}},
                            {"glDisable", {GL_CLIP_PLANE2}},
                            {"glFrontFace", {GL_CCW}},
                            {"glPopMatrix", {}},
                            {"glFlush", {}}};
        expected.insert(expected.end(), tail.begin(), tail.end());
        setManualClock(1.0);
        startGlLog();
        scene->draw(c.request);
        expectCalls(stopGlLog(), expected);
    }
}

Calls callsNamed(const Calls& calls, const char* name) {
    Calls kept;
    for (const GlCall& call : calls) {
        if (std::string(call.name) == name) {
            kept.push_back(call);
        }
    }
    return kept;
}

// Two visible tiles drawn in one pass: one quad per copy instead of one per tile, with the copies'
// front faces and clip planes as the tiles drawn one by one have them.
TEST_F(FrameGlCallsTest, InOnePassEachCopyDrawsOneQuadForBothVisibleTiles) {
    for (bool mirrors : {true, false}) {
        SCOPED_TRACE(mirrors ? "mirrored" : "no mirrors");
        useManualClock();
        makeScene(64, 64);
        scene->selectSymmetry(0, false);
        lastSymmetrySwitch = 20.0f;
        const int copies = mirrors ? scene->symmetries[0].wedgeCount : 1;
        Calls logged[2];  // tile by tile, then in one pass
        for (int onePass = 0; onePass < 2; ++onePass) {
            currentEffect->drawsTilePairs = onePass == 1;
            setManualClock(20.0);
            startGlLog();
            scene->draw(mirrors ? mirrorsRequested : 0u);
            logged[onePass] = stopGlLog();
        }
        EXPECT_EQ(callsNamed(logged[0], "glBegin").size(), std::size_t(2 * copies));
        EXPECT_EQ(callsNamed(logged[1], "glBegin").size(), std::size_t(copies));
        expectCalls(callsNamed(logged[1], "glFrontFace"), callsNamed(logged[0], "glFrontFace"));
        expectCalls(callsNamed(logged[1], "glClipPlane"), callsNamed(logged[0], "glClipPlane"));
    }
}

}  // namespace
