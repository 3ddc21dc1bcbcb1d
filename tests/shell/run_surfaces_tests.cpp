// The run's one frame loop over a surface that is nothing but the contract: an offscreen context
// of the test's own, whose events the test scripts. A new surface needs no more than this to be
// run as the program's windows are.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "effects/photo_zoom_effect.h"
#include "scene/scene.h"
#include "shell/program.h"
#include "shell/run_options.h"
#include "shell/surface.h"
#include "support/offscreen_gl.h"

namespace {

// What the test's surface does at each turn of the loop, frame by frame.
struct Script {
    int framesPerSurface = 3;   // the surface ends after this many frames
    int surfaces = 2;           // made one after another
    int resizeAfterFrame = -1;  // a size change arrives after this frame of each surface
    int hiddenTurns = 0;        // the surface starts hidden for this many turns of waiting
};

class ScriptedSurface : public Surface {
  public:
    explicit ScriptedSurface(Script script) : script(script) {}

    bool changesDisplayMode() const override { return false; }
    bool prepare(int&) override { return true; }
    int videoRefused() override { return classNotRegisteredStatus; }
    void firstViewSize(int& width, int& height) override {
        width = 96;
        height = 72;
    }
    bool make(int& width, int& height) override {
        made += 1;
        frames = 0;
        hiddenLeft = script.hiddenTurns;
        width = 96;
        height = 72;
        return createOffscreenGL(gl, width, height, 0);
    }
    void showScene(Scene* scene) override {
        shown = scene;
        scenesShown += scene != nullptr ? 1 : 0;
    }
    SurfaceTurn takeEvent(bool wait) override {
        waitsWhileHidden += wait && hiddenLeft > 0 ? 1 : 0;
        if (hiddenLeft > 0) {
            hiddenLeft -= wait ? 1 : 0;
            return SurfaceTurn::idle;
        }
        if (frames == script.framesPerSurface) {
            return SurfaceTurn::ended;
        }
        if (frames == script.resizeAfterFrame && !resized) {
            resized = true;
            shown->resize(64, 48);
            return SurfaceTurn::handled;
        }
        return SurfaceTurn::idle;
    }
    void waitForEvent(std::int64_t) override {}
    bool visible() const override { return hiddenLeft == 0; }
    int refreshRate() override { return 1000; }
    void swap() override {
        EXPECT_NE(shown, nullptr) << "a frame with no scene shown";
        EXPECT_TRUE(visible()) << "a frame drawn while hidden";
        framesDrawn += 1;
        frames += 1;
        // The scene draws into the back buffer; what it drew there is what the swap would show.
        std::vector<unsigned char> pixels(std::size_t(gl.width) * std::size_t(gl.height) * 4);
        glReadPixels(0, 0, gl.width, gl.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        long lit = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            lit += pixels[i] + pixels[i + 1] + pixels[i + 2] > 30 ? 1 : 0;
        }
        framesWithPicture += lit > long(pixels.size() / 4 / 4) ? 1 : 0;
        viewWidths.push_back(shown->viewWidth);
        framesOfTheWedgeOnce += shown->wedge.chosen && shown->wedge.texture != 0 ? 1 : 0;
    }
    void end() override {
        EXPECT_EQ(shown, nullptr) << "the scene outlived its surface";
        destroyOffscreenGL(gl);
        ended += 1;
        resized = false;
    }
    bool makesAnother() override { return made < script.surfaces; }
    void finish() override {}
    int exitStatus() const override { return 0; }

    Script script;
    OffscreenGL gl = {};
    Scene* shown = nullptr;
    int made = 0;
    int ended = 0;
    int scenesShown = 0;
    int frames = 0;  // of the surface made last
    int framesDrawn = 0;
    int framesWithPicture = 0;
    int hiddenLeft = 0;
    int waitsWhileHidden = 0;
    bool resized = false;
    std::vector<int> viewWidths;   // the scene's view width at each frame
    int framesOfTheWedgeOnce = 0;  // frames whose scene chose the wedge drawn once and drew it
};

TEST(RunSurfaces, EachSurfaceMadeAgainGetsANewSceneAndItsFramesUntilItEnds) {
    Script script;
    ScriptedSurface surface(script);
    RunOptions options;
    runSurfaces(surface, options);
    EXPECT_EQ(surface.made, 2);
    EXPECT_EQ(surface.ended, 2);
    EXPECT_EQ(surface.scenesShown, 2);
    EXPECT_EQ(surface.framesDrawn, 6);
    EXPECT_EQ(surface.framesWithPicture, 6) << "frames without the kaleidoscope";
}

// The option reaches the scene of every surface the run makes, the one made again too.
TEST(RunSurfaces, TheWedgeDrawnOnceIsEverySurfacesOnlyWhenAsked) {
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "--wedge-once" : "without it");
        ScriptedSurface surface{Script{}};
        RunOptions options;
        options.wedgeOnce = asked;
        runSurfaces(surface, options);
        EXPECT_EQ(surface.framesDrawn, 6);
        EXPECT_EQ(surface.framesWithPicture, 6) << "frames without the kaleidoscope";
        EXPECT_EQ(surface.framesOfTheWedgeOnce, asked ? 6 : 0);
    }
}

TEST(RunSurfaces, ASizeChangeReachesTheSceneBeforeTheNextFrame) {
    Script script;
    script.surfaces = 1;
    script.resizeAfterFrame = 1;
    ScriptedSurface surface(script);
    RunOptions options;
    runSurfaces(surface, options);
    EXPECT_EQ(surface.viewWidths, (std::vector<int>{96, 64, 64}));
}

TEST(RunSurfaces, AHiddenSurfaceIsWaitedOnAndNotDrawn) {
    Script script;
    script.surfaces = 1;
    script.hiddenTurns = 4;
    ScriptedSurface surface(script);
    RunOptions options;
    runSurfaces(surface, options);
    EXPECT_EQ(surface.waitsWhileHidden, 4) << "the loop did not wait while hidden";
    EXPECT_EQ(surface.framesDrawn, 3);
}

// A surface that shows two views at once, each in an offscreen context of its own and of its own
// size, as a wallpaper shows one on each monitor. View 1 is hidden for the first turns of the loop.
class TwoViewSurface : public Surface {
  public:
    static constexpr int viewSides[2][2] = {{96, 72}, {64, 48}};

    bool changesDisplayMode() const override { return false; }
    bool prepare(int&) override { return true; }
    int videoRefused() override { return classNotRegisteredStatus; }
    void firstViewSize(int& width, int& height) override {
        width = viewSides[0][0];
        height = viewSides[0][1];
    }
    bool make(int& width, int& height) override {
        // The second first, so that the first is current as make leaves it.
        for (int view : {1, 0}) {
            if (!createOffscreenGL(gl[view], viewSides[view][0], viewSides[view][1], 0)) {
                return false;
            }
        }
        selected = 0;
        width = viewSides[0][0];
        height = viewSides[0][1];
        return true;
    }
    int viewCount() const override { return 2; }
    void selectView(int view, int& width, int& height) override {
        selected = view;
        EXPECT_TRUE(makeOffscreenGLCurrent(gl[view]));
        width = viewSides[view][0];
        height = viewSides[view][1];
    }
    void showScene(Scene* scene) override {
        shown[selected] = scene;
        if (scene != nullptr) {
            scenes.insert(scene);
        }
    }
    SurfaceTurn takeEvent(bool) override {
        turns += 1;
        return framesDrawn[0] >= framesPerView ? SurfaceTurn::ended : SurfaceTurn::idle;
    }
    void waitForEvent(std::int64_t) override {}
    bool visible() const override { return selected == 0 || turns > hiddenTurns; }
    int refreshRate() override { return 1000; }
    void swap() override {
        Scene* scene = shown[selected];
        ASSERT_NE(scene, nullptr) << "a frame with no scene shown";
        EXPECT_TRUE(visible()) << "a frame drawn in a hidden view";
        framesDrawn[selected] += 1;
        sizesRight += scene->viewWidth == viewSides[selected][0] ? 1 : 0;
        // The tiles of the view's scene read the pictures of its own effect.
        effectsRight += currentEffect == scene->effect.get() ? 1 : 0;
        order.push_back(selected);
    }
    void end() override {
        EXPECT_EQ(shown[0], nullptr) << "view 0's scene outlived its surface";
        EXPECT_EQ(shown[1], nullptr) << "view 1's scene outlived its surface";
        destroyOffscreenGL(gl[1]);
        destroyOffscreenGL(gl[0]);
    }
    bool makesAnother() override { return false; }
    void finish() override {}
    int exitStatus() const override { return 0; }

    static constexpr int framesPerView = 6;
    static constexpr int hiddenTurns = 2;
    OffscreenGL gl[2] = {};
    int turns = 0;  // events asked for
    int selected = 0;
    Scene* shown[2] = {nullptr, nullptr};
    std::set<Scene*> scenes;  // every scene shown
    int framesDrawn[2] = {0, 0};
    int sizesRight = 0;    // frames whose scene had its view's size
    int effectsRight = 0;  // frames drawn with their own scene's effect in place
    std::vector<int> order;
};

TEST(RunSurfaces, EachViewOfASurfaceGetsAScenePicturesAndFramesOfItsOwn) {
    TwoViewSurface surface;
    RunOptions options;
    runSurfaces(surface, options);
    EXPECT_EQ(surface.scenes.size(), 2u) << "the views did not get a scene each";
    EXPECT_EQ(surface.framesDrawn[0], TwoViewSurface::framesPerView);
    EXPECT_EQ(surface.framesDrawn[1], TwoViewSurface::framesPerView - TwoViewSurface::hiddenTurns)
        << "a hidden view was drawn, or a visible one not";
    const int frames = surface.framesDrawn[0] + surface.framesDrawn[1];
    EXPECT_EQ(surface.sizesRight, frames) << "a view drawn at another view's size";
    EXPECT_EQ(surface.effectsRight, frames) << "a view drawn with another view's pictures";
    EXPECT_EQ(surface.order, (std::vector<int>{0, 0, 0, 1, 0, 1, 0, 1, 0, 1}));
}

}  // namespace
