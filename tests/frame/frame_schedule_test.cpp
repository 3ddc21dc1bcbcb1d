// The once-a-minute change of symmetry, the factory, the scene's use of it, and the scene time the
// effect starts from.
#include <cmath>
#include <vector>

#include "effects/create_effect.h"
#include "frame_fixture.h"

namespace {

class FrameScheduleTest : public FrameTest {
  protected:
    // Draws frames every step seconds over (from, to] and returns the times at which an automatic
    // change of symmetry started.
    std::vector<float> automaticChanges(double from, double to, double step) {
        std::vector<float> changes;
        for (int frame = 1; from + frame * step <= to + 1e-9; ++frame) {
            const float before = lastSymmetrySwitch;
            drawAt(from + frame * step);
            if (lastSymmetrySwitch != before) {
                changes.push_back(lastSymmetrySwitch);
                EXPECT_EQ(lastSymmetrySwitch, scene->time);
                EXPECT_TRUE(symmetryTransition.active);
                EXPECT_EQ(symmetryTransition.startTime, scene->time);
            }
        }
        return changes;
    }
};

// The scene time the clock gives for a reading of that many seconds: whole milliseconds times the
// float 0.001, a hair above 0.001, so that a whole minute reads a little over 60 s.
float clockReading(double seconds) {
    return float(double(std::llround(seconds * 1000.0)) * double(0.001f));
}

TEST_F(FrameScheduleTest, TheFirstChangeComesInTheFirstFramePastAMinuteTheNextAMinuteLater) {
    makeScene(64, 64);
    // Frames every 0.7 s: 59.5, 60.2, ... 119.7, 120.4, ... 179.9, 180.6.
    EXPECT_EQ(automaticChanges(0.0, 200.0, 0.7),
              (std::vector<float>{clockReading(60.2), clockReading(120.4), clockReading(180.6)}));
}

// The schedule counts strictly more than 60 s, in the effect's own update.
TEST_F(FrameScheduleTest, ExactlyAMinuteAfterTheLastChangeIsNotYetPastIt) {
    makeScene(64, 64);
    const struct {
        float time;    // scene time of the update, seconds
        bool changes;  // an automatic change starts
    } steps[] = {
        {59.5f, false},
        {60.0f, false},
        {std::nextafter(60.0f, 61.0f), true},
        {90.0f, false},
        {120.0f, false},
        {120.5f, true},
        {180.5f, false},
        {std::nextafter(180.5f, 181.0f), true},
    };
    float last = 0.0f;
    for (const auto& step : steps) {
        scene->time = step.time;
        symmetryTransition.active = false;
        scene->effect->update();
        EXPECT_EQ(symmetryTransition.active, step.changes) << "at " << step.time << " s";
        if (step.changes) {
            last = step.time;
        }
        EXPECT_EQ(lastSymmetrySwitch, last) << "at " << step.time << " s";
    }
}

TEST_F(FrameScheduleTest, AChangeStartsFromTheAngleShownAndIsDrawnFromThatFrame) {
    makeScene(64, 64);
    scene->selectSymmetry(2, false);
    drawAt(59.0);
    drawAt(61.0);
    ASSERT_TRUE(symmetryTransition.active);
    EXPECT_EQ(symmetryTransition.fromAngle, scene->symmetries[2].wedgeAngle);
    EXPECT_EQ(symmetryTransition.toAngle, scene->current->wedgeAngle);
    EXPECT_EQ(symmetryTransition.interpolated.wedgeAngle, scene->symmetries[2].wedgeAngle);
}

TEST_F(FrameScheduleTest, NeitherANewSceneNorAPickedSymmetryResetsTheSchedule) {
    makeScene(64, 64);
    EXPECT_EQ(automaticChanges(0.0, 61.0, 0.7), (std::vector<float>{clockReading(60.2)}));
    // The window is made anew: a new scene and effect on the same clock.
    setManualClock(90.3);
    makeScene(64, 64);
    EXPECT_EQ(lastSymmetrySwitch, clockReading(60.2));
    EXPECT_TRUE(automaticChanges(90.3, 100.1, 0.7).empty());
    // A symmetry picked with a key just before the minute is up is followed by a change at once.
    EXPECT_TRUE(automaticChanges(100.1, 120.0, 0.1).empty());
    scene->selectSymmetry(4, true);
    EXPECT_EQ(automaticChanges(120.0, 120.5, 0.5), (std::vector<float>{clockReading(120.5)}));
}

TEST_F(FrameScheduleTest, OnlyIndexZeroMakesAnEffect) {
    makeScene(64, 64);
    PhotoZoomEffect* before = currentEffect;
    ASSERT_NE(before, nullptr);
    for (int index : {1, 2, -1, 7, 1000}) {
        EXPECT_EQ(createEffect(index, scene.get()), nullptr) << "index " << index;
        EXPECT_EQ(currentEffect, before) << "index " << index;
    }
    std::unique_ptr<Effect> made = createEffect(0, scene.get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(currentEffect, made.get());
    EXPECT_EQ(made->scene, scene.get());
    EXPECT_NE(dynamic_cast<PhotoZoomEffect*>(made.get()), nullptr);
}

TEST_F(FrameScheduleTest, TheSceneOwnsThePhotoZoomEffectItMadeAndTheEffectItsScene) {
    makeScene(64, 64);
    EXPECT_EQ(scene->effectIndex, 0);
    ASSERT_NE(scene->effect, nullptr);
    EXPECT_EQ(scene->effect.get(), currentEffect);
    EXPECT_EQ(scene->effect->scene, scene.get());
}

// Counts its own release.
class CountedEffect : public Effect {
  public:
    CountedEffect(Scene* scene, int& released) : Effect(scene), released(released) {}
    ~CountedEffect() override { ++released; }

  private:
    int& released;
};

// What the factory below was asked for; an effect that draws nothing is all it makes.
struct FactoryCall {
    int calls;      // times the factory was called
    int index;      // the index of the last call
    Scene* scene;   // the scene of the last call
    bool initDone;  // the effect it made has been through init
};
FactoryCall factoryCall = {};

class InitNotingEffect : public Effect {
  public:
    using Effect::Effect;
    void init() override { factoryCall.initDone = true; }
};

std::unique_ptr<Effect> notingFactory(int index, Scene* scene) {
    ++factoryCall.calls;
    factoryCall.index = index;
    factoryCall.scene = scene;
    return std::make_unique<InitNotingEffect>(scene);
}

TEST_F(FrameScheduleTest, TheSceneMakesItsEffectOnceWithTheFactoryItIsGivenAndStartsIt) {
    factoryCall = {};
    PhotoZoomEffect* before = currentEffect;
    scene = std::make_unique<Scene>(64, 64, notingFactory);
    EXPECT_EQ(factoryCall.calls, 1);
    EXPECT_EQ(factoryCall.index, scene->effectIndex);
    EXPECT_EQ(factoryCall.scene, scene.get());
    EXPECT_TRUE(factoryCall.initDone);
    ASSERT_NE(dynamic_cast<InitNotingEffect*>(scene->effect.get()), nullptr);
    EXPECT_EQ(currentEffect, before);  // no photo zoom was made behind the factory's back
    drawAt(1.0);
    EXPECT_EQ(factoryCall.calls, 1);
}

TEST_F(FrameScheduleTest, ReleasingTheSceneReleasesItsEffect) {
    makeScene(64, 64);
    int released = 0;
    scene->effect = std::make_unique<CountedEffect>(scene.get(), released);
    drawAt(1.0);
    EXPECT_EQ(released, 0);
    scene.reset();
    EXPECT_EQ(released, 1);
}

// Scene time at a new scene's init is the running clock's reading, so the tiles keep their
// 30-second spacing from wherever the clock has got to.
TEST_F(FrameScheduleTest, AnEffectMadeLaterStartsItsTilesAtTheClocksReading) {
    makeScene(64, 64);
    drawAt(20.0);
    setManualClock(95.3);
    makeScene(64, 64);
    EXPECT_EQ(scene->time, 95.3f);
    for (int i = 0; i < photoTileCount; ++i) {
        const PhotoTile& tile = currentEffect->tiles[i];
        EXPECT_EQ(tile.cycleStart, float(double(95.3f) - 30.0 * i)) << "tile " << i;
        EXPECT_EQ(tile.phase, 0.25f * float(i)) << "tile " << i;
    }
    drawAt(95.3 + 12.0);
    EXPECT_NEAR(currentEffect->tiles[0].alpha, 4.0 * 12.0 / 120.0, 1e-5);
    EXPECT_NEAR(currentEffect->tiles[1].alpha, 1.0 - 4.0 * 12.0 / 120.0, 1e-5);
    EXPECT_EQ(currentEffect->tiles[2].alpha, 0.0f);
    EXPECT_EQ(currentEffect->tiles[3].alpha, 0.0f);
}

}  // namespace
