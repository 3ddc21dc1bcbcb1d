// The per-frame calls into the effect: their order, how many copies are rendered, and the GL state
// each copy is rendered in; and the state the frame leaves behind whatever the effect did.
#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "scene/effect.h"

namespace {

// What one render call saw.
struct RenderState {
    GLint frontFace;     // GL_CCW or GL_CW
    bool clipPlane0;     // enabled
    bool clipPlane1;     // enabled
    bool clipPlane2;     // enabled
    double turnDegrees;  // rotation of the copy about the view axis, 0 to 360
    bool mirrored;       // the copy's coordinates are mirrored
};

// Logs every call the scene makes, and answers the two predicates as told.
class RecordingEffect : public Effect {
  public:
    RecordingEffect(Scene* scene, bool clips, bool mirrors)
        : Effect(scene), clips(clips), mirrors(mirrors) {
        calls.reserve(256);
        renders.reserve(64);
    }

    void init() override { calls.push_back("init"); }
    void update() override { calls.push_back("update"); }
    void beginRender() override { calls.push_back("beginRender"); }
    void endRender() override { calls.push_back("endRender"); }
    bool clipsToWedge() override {
        calls.push_back("clipsToWedge");
        return clips;
    }
    bool allowsMirrors() override {
        calls.push_back("allowsMirrors");
        return mirrors;
    }
    void render() override {
        calls.push_back("render");
        RenderState state = {};
        glGetIntegerv(GL_FRONT_FACE, &state.frontFace);
        state.clipPlane0 = glIsEnabled(GL_CLIP_PLANE0);
        state.clipPlane1 = glIsEnabled(GL_CLIP_PLANE1);
        state.clipPlane2 = glIsEnabled(GL_CLIP_PLANE2);
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        // The eye transform only moves along z, so the x-y block is the copy's turn, times the
        // mirror in x when there is one.
        double determinant = double(m[0]) * m[5] - double(m[4]) * m[1];
        state.mirrored = determinant < 0;
        double sign = state.mirrored ? -1.0 : 1.0;
        double degrees = std::atan2(sign * m[1], sign * m[0]) * 180.0 / M_PI;
        state.turnDegrees = degrees < -1e-3 ? degrees + 360.0 : degrees;
        renders.push_back(state);
    }

    bool clips;    // answer of clipsToWedge
    bool mirrors;  // answer of allowsMirrors
    std::vector<std::string> calls;
    std::vector<RenderState> renders;
};

class FrameOrderTest : public FrameTest {
  protected:
    RecordingEffect& installRecorder(bool clips = true, bool mirrors = true) {
        auto recorder = std::make_unique<RecordingEffect>(scene.get(), clips, mirrors);
        RecordingEffect& result = *recorder;
        scene->effect = std::move(recorder);
        return result;
    }

    static std::vector<std::string> expectedCalls(int renders) {
        std::vector<std::string> calls = {"allowsMirrors", "update", "beginRender", "clipsToWedge"};
        calls.insert(calls.end(), std::size_t(renders), "render");
        calls.push_back("endRender");
        return calls;
    }
};

TEST_F(FrameOrderTest, EveryTableEntryRendersOneCopyPerWedgeInPairsTurnedByTwoWedges) {
    makeScene(64, 64);
    for (int entry = 0; entry < symmetryCount; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        RecordingEffect& recorder = installRecorder();
        scene->selectSymmetry(entry, false);
        drawAt(1.0 + entry);
        const Symmetry& symmetry = scene->symmetries[entry];
        const int copies = 10 + 2 * entry;
        ASSERT_EQ(recorder.calls, expectedCalls(copies));
        for (int k = 0; k < copies; ++k) {
            SCOPED_TRACE("copy " + std::to_string(k));
            const RenderState& state = recorder.renders[std::size_t(k)];
            const bool mirrored = k % 2 == 1;
            const int pair = k - k % 2;
            EXPECT_EQ(state.mirrored, mirrored);
            EXPECT_EQ(state.frontFace, mirrored ? GL_CW : GL_CCW);
            EXPECT_NEAR(state.turnDegrees, pair * double(symmetry.wedgeAngle), 1e-3);
            EXPECT_TRUE(state.clipPlane0);
            EXPECT_TRUE(state.clipPlane1);
            EXPECT_FALSE(state.clipPlane2);
        }
    }
}

// During a change of symmetry the count follows the gliding angle and may come out odd.
TEST_F(FrameOrderTest, AnOddCountDuringAChangeDrawsWholePairs) {
    struct Case {
        float angle;  // gliding wedge angle, degrees
        int renders;  // 2 x ceil(count / 2)
    };
    const Case cases[] = {{33.0f, 12}, {25.69f, 14}, {34.0f, 12}, {17.0f, 22}, {16.0f, 24}};
    makeScene(64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE("angle " + std::to_string(c.angle));
        RecordingEffect& recorder = installRecorder();
        symmetryTransition = {};
        symmetryTransition.active = true;
        symmetryTransition.fromAngle = c.angle;
        symmetryTransition.toAngle = c.angle;
        symmetryTransition.startTime = 10.0f;
        symmetryTransition.duration = 2.0f;
        drawAt(11.0);
        ASSERT_EQ(recorder.calls, expectedCalls(c.renders));
        const RenderState& last = recorder.renders.back();
        EXPECT_NEAR(last.turnDegrees, (c.renders - 2) * double(c.angle), 1e-3);
        EXPECT_TRUE(last.mirrored);
    }
}

TEST_F(FrameOrderTest, WithoutMirrorsOneUnturnedUnclippedCopyIsRendered) {
    struct Case {
        const char* name;
        unsigned request;  // draw request
        bool allows;       // allowsMirrors answer
        bool clips;        // clipsToWedge answer
    };
    const Case cases[] = {
        {"request without bit 16", 0u, true, true},
        {"other bits only", 0xfffeffffu, true, true},
        {"effect allows no mirrors", mirrorsRequested, false, true},
        {"neither", 0u, false, false},
    };
    makeScene(64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int entry : {0, 6}) {
            RecordingEffect& recorder = installRecorder(c.clips, c.allows);
            scene->selectSymmetry(entry, false);
            drawAt(5.0, c.request);
            ASSERT_EQ(recorder.calls, expectedCalls(1));
            const RenderState& state = recorder.renders[0];
            EXPECT_FALSE(state.mirrored);
            EXPECT_NEAR(state.turnDegrees, 0.0, 1e-6);
            EXPECT_EQ(state.frontFace, GL_CCW);
            EXPECT_FALSE(state.clipPlane0);
            EXPECT_FALSE(state.clipPlane1);
            EXPECT_FALSE(scene->mirrors);
        }
    }
}

TEST_F(FrameOrderTest, AnEffectThatDoesNotClipGetsEveryCopyUnclipped) {
    makeScene(64, 64);
    RecordingEffect& recorder = installRecorder(false, true);
    scene->selectSymmetry(1, false);
    drawAt(2.0);
    ASSERT_EQ(recorder.calls, expectedCalls(12));
    for (std::size_t k = 0; k < recorder.renders.size(); ++k) {
        EXPECT_FALSE(recorder.renders[k].clipPlane0) << "copy " << k;
        EXPECT_FALSE(recorder.renders[k].clipPlane1) << "copy " << k;
        EXPECT_EQ(recorder.renders[k].mirrored, k % 2 == 1) << "copy " << k;
    }
}

// Leaves clip planes on and the front face clockwise wherever it can.
class UntidyEffect : public Effect {
  public:
    using Effect::Effect;
    void beginRender() override { untidy(); }
    void render() override { untidy(); }

  private:
    static void untidy() {
        glEnable(GL_CLIP_PLANE0);
        glEnable(GL_CLIP_PLANE1);
        glEnable(GL_CLIP_PLANE2);
        glFrontFace(GL_CW);
    }
};

TEST_F(FrameOrderTest, AfterEveryFrameTheClipPlanesAreOffAndFrontFacesCounterClockwise) {
    struct Case {
        const char* name;
        bool untidy;       // replace the photo-zoom effect by one that leaves state behind
        unsigned request;  // draw request
    };
    const Case cases[] = {
        {"photo zoom, mirrored", false, mirrorsRequested},
        {"photo zoom, no mirrors", false, 0u},
        {"untidy, mirrored", true, mirrorsRequested},
        {"untidy, no mirrors", true, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeScene(64, 64);
        if (c.untidy) {
            scene->effect = std::make_unique<UntidyEffect>(scene.get());
        }
        for (double seconds : {1.0, 31.0}) {
            glEnable(GL_CLIP_PLANE2);  // even a plane the frame itself never enables
            drawAt(seconds, c.request);
            EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
            EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE1));
            EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE2));
            GLint frontFace = 0;
            glGetIntegerv(GL_FRONT_FACE, &frontFace);
            EXPECT_EQ(frontFace, GL_CCW);
            GLint depth = 0;
            glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
            EXPECT_EQ(depth, 1);
        }
    }
}

}  // namespace
