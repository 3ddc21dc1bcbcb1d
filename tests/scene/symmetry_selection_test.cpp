// Picking a symmetry and gliding from one to another over two seconds.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "scene/random.h"
#include "scene_fixture.h"

namespace {

class SymmetrySelection : public SceneTest {
  protected:
    // Starts from entry 0 (36 degrees) with no change under way, at scene time 10 s.
    void SetUp() override {
        SceneTest::SetUp();
        scene->selectSymmetry(0, false);
        scene->time = 10.0f;
    }

    float angleAt(float time) {
        scene->time = time;
        return scene->frameSymmetry().wedgeAngle;
    }
};

TEST_F(SymmetrySelection, GlidesAlongSmoothstepAndEndsExactlyOnTheTarget) {
    scene->selectSymmetry(3, true);
    EXPECT_EQ(currentIndex(), 3);
    EXPECT_EQ(angleAt(10.0f), 36.0f);
    EXPECT_NEAR(angleAt(11.0f), (36.0f + 22.5f) / 2, 1e-5);
    EXPECT_NEAR(angleAt(10.5f), 36.0 - 13.5 * smoothstep(0.25), 1e-5);
    // At rest at both ends: a millisecond in, the angle has barely moved.
    EXPECT_NEAR(angleAt(10.001f), 36.0f, 1e-4);
    EXPECT_NEAR(angleAt(11.999f), 22.5f, 1e-4);

    scene->time = 12.0f;
    const Symmetry& last = scene->frameSymmetry();
    EXPECT_EQ(&last, &symmetryTransition.interpolated);
    EXPECT_EQ(last.wedgeAngle, 22.5f);
    EXPECT_FALSE(symmetryTransition.active);

    scene->time = 12.016f;
    EXPECT_EQ(&scene->frameSymmetry(), &scene->symmetries[3]);
}

TEST_F(SymmetrySelection, GlidingSymmetryIsRebuiltWithItsOwnCopyCount) {
    scene->selectSymmetry(6, true);
    scene->time = 11.0f;
    const Symmetry& between = scene->frameSymmetry();
    Symmetry expected;
    buildSymmetry(expected, between.wedgeAngle);
    EXPECT_EQ(between.wedgeCount, expected.wedgeCount);
    EXPECT_EQ(between.clipPlanes[1][0], expected.clipPlanes[1][0]);
    EXPECT_GT(between.wedgeCount, 10);
    EXPECT_LT(between.wedgeCount, 22);
}

TEST_F(SymmetrySelection, SecondSelectionMidwayGoesOnFromTheAngleOnTheScreen) {
    scene->selectSymmetry(3, true);
    float shown = angleAt(11.0f);
    scene->selectSymmetry(6, true);
    EXPECT_EQ(symmetryTransition.fromAngle, shown);
    EXPECT_EQ(symmetryTransition.startTime, 11.0f);
    EXPECT_EQ(symmetryTransition.duration, 2.0f);
    EXPECT_EQ(angleAt(11.0f), shown);
    EXPECT_NEAR(angleAt(11.001f), shown, 1e-4);
    // A fresh two seconds from the re-targeting, not from the first start.
    EXPECT_TRUE(symmetryTransition.active);
    EXPECT_GT(angleAt(12.9f), scene->symmetries[6].wedgeAngle);
    EXPECT_EQ(angleAt(13.0f), scene->symmetries[6].wedgeAngle);
}

TEST_F(SymmetrySelection, SelectionWithoutGlideLetsARunningChangeFinishFirst) {
    scene->selectSymmetry(3, true);
    scene->time = 11.0f;
    scene->selectSymmetry(5, false);
    EXPECT_EQ(currentIndex(), 5);
    EXPECT_EQ(symmetryTransition.toAngle, 22.5f);
    EXPECT_NEAR(angleAt(11.5f), 36.0 - 13.5 * smoothstep(0.75), 1e-5);
    EXPECT_EQ(angleAt(12.0f), 22.5f);
    EXPECT_EQ(angleAt(12.02f), 18.0f);
    EXPECT_EQ(&scene->frameSymmetry(), &scene->symmetries[5]);
}

TEST_F(SymmetrySelection, SelectingTheCurrentEntryGlidesToItselfForTwoSeconds) {
    scene->selectSymmetry(0, true);
    for (float t : {10.0f, 10.7f, 11.5f, 11.99f}) {
        scene->time = t;
        const Symmetry& shown = scene->frameSymmetry();
        EXPECT_EQ(&shown, &symmetryTransition.interpolated);
        EXPECT_EQ(shown.wedgeAngle, 36.0f);
    }
    scene->time = 12.0f;
    scene->frameSymmetry();
    scene->time = 12.01f;
    EXPECT_EQ(&scene->frameSymmetry(), &scene->symmetries[0]);
}

TEST_F(SymmetrySelection, IndexIsTakenModuloTheTable) {
    scene->selectSymmetry(9, false);
    EXPECT_EQ(currentIndex(), 2);
    EXPECT_FALSE(symmetryTransition.active);
}

TEST_F(SymmetrySelection, RandomPicksAreEvenAndStayInTheTable) {
    seedRandom(77);
    const int draws = 140000;
    int counts[symmetryCount + 1] = {};
    for (int i = 0; i < draws; ++i) {
        scene->selectRandomSymmetry(false);
        int index = currentIndex();
        ASSERT_GE(index, 0);
        ASSERT_LT(index, symmetryCount);
        ++counts[index];
    }
    for (int index = 0; index < symmetryCount; ++index) {
        EXPECT_NEAR(double(counts[index]) / draws, 1.0 / 7.0, 0.005) << "entry " << index;
    }
    EXPECT_FALSE(symmetryTransition.active);
}

TEST(RandomGenerator, CoversZeroTo32767AndRepeatsForASeed) {
    seedRandom(3);
    int lowest = randomMaximum, highest = 0;
    for (int i = 0; i < 1 << 20; ++i) {
        int r = nextRandom();
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, randomMaximum);

    seedRandom(200);
    int first = nextRandom(), second = nextRandom();
    seedRandom(200);
    EXPECT_EQ(nextRandom(), first);
    EXPECT_EQ(nextRandom(), second);
}

}  // namespace

// A fixed seed gives every new scene the same first symmetry and the same later choices, whatever
// the clock says; seeds apart give choices apart.
TEST_F(SymmetrySelection, AFixedSeedMakesEveryScenesChoicesTheSame) {
    struct SeedCase {
        unsigned seed;
        int firstIndex;  // the symmetry a new scene starts with
        int draws[4];    // the generator's next numbers after the scene is made
    };
    std::vector<SeedCase> cases;
    for (unsigned seed : {0u, 7u, 255u, 123456u}) {
        fixSceneSeed(seed);
        SeedCase made{seed, 0, {}};
        for (int round = 0; round < 2; ++round) {
            scene = std::make_unique<Scene>(64, 48, createEffect);
            int draws[4];
            for (int& draw : draws) {
                draw = nextRandom();
            }
            if (round == 0) {
                made.firstIndex = currentIndex();
                std::copy(std::begin(draws), std::end(draws), made.draws);
                continue;
            }
            EXPECT_EQ(currentIndex(), made.firstIndex) << "seed " << seed;
            EXPECT_TRUE(std::equal(std::begin(draws), std::end(draws), made.draws))
                << "seed " << seed;
        }
        cases.push_back(made);
    }
    for (std::size_t i = 1; i < cases.size(); ++i) {
        EXPECT_FALSE(
            std::equal(std::begin(cases[i].draws), std::end(cases[i].draws), cases[0].draws))
            << "seeds " << cases[0].seed << " and " << cases[i].seed;
    }
}
