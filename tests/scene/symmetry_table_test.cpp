// The symmetry geometry: the seven table entries, the copy-count rule and the clip planes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scene/symmetry.h"

namespace {

struct TableEntry {
    int copies;
    float angle;
    float edgeLength;
};

const TableEntry table[] = {
    {10, 36.0f, 2.472135f},      {12, 30.0f, 2.070552f}, {14, 25.714285f, 1.780167f},
    {16, 22.5f, 1.560722f},      {18, 20.0f, 1.389185f}, {20, 18.0f, 1.251476f},
    {22, 16.363636f, 1.138519f},
};

TEST(SymmetryTable, EntriesHaveTheirCountsEdgesAndCoverTheCircle) {
    for (const TableEntry& entry : table) {
        SCOPED_TRACE(entry.copies);
        Symmetry symmetry;
        buildSymmetry(symmetry, float(360.0 / entry.copies));
        EXPECT_FLOAT_EQ(symmetry.wedgeAngle, entry.angle);
        EXPECT_EQ(symmetry.wedgeCount, entry.copies);
        EXPECT_NEAR(symmetry.edgeLength, entry.edgeLength, 1e-6);
        // ceil(count / 2) pairs of copies, each pair two wedges wide.
        int pairs = (symmetry.wedgeCount + 1) / 2;
        EXPECT_NEAR(2.0 * pairs * symmetry.wedgeAngle, 360.0, 2e-5);
    }
}

TEST(SymmetryTable, PointsSitOnTheWedgeEdgesAtRadiusFour) {
    Symmetry symmetry;
    buildSymmetry(symmetry, 36.0f);
    EXPECT_EQ(symmetry.centre.x, 0.0f);
    EXPECT_EQ(symmetry.centre.y, 0.0f);
    // The first edge points a hair short of straight down.
    EXPECT_NEAR(symmetry.edgeStart.x, -0.000015211090f, 1e-10);
    EXPECT_FLOAT_EQ(symmetry.edgeStart.y, -4.0f);
    EXPECT_NEAR(symmetry.edgeEnd.x, 4.0 * std::sin(36.0 * M_PI / 180.0), 1e-4);
    EXPECT_NEAR(symmetry.edgeEnd.y, -4.0 * std::cos(36.0 * M_PI / 180.0), 1e-4);
}

// A wedge copy is kept where both planes give a non-negative distance.
bool keeps(const Symmetry& symmetry, double directionDegrees) {
    double radians = directionDegrees * M_PI / 180.0;
    double x = std::cos(radians), y = std::sin(radians);
    for (int plane = 0; plane < 2; ++plane) {
        const double* p = symmetry.clipPlanes[plane];
        if (p[0] * x + p[1] * y + p[3] < 0.0) {
            return false;
        }
    }
    return true;
}

TEST(SymmetryTable, ClipPlanesKeepExactlyTheWedgeBelowTheCentre) {
    for (float angle : {36.0f, 25.714285f, 16.363636f}) {
        SCOPED_TRACE(angle);
        Symmetry symmetry;
        buildSymmetry(symmetry, angle);
        EXPECT_TRUE(keeps(symmetry, 270.0 + 0.1));
        EXPECT_TRUE(keeps(symmetry, 270.0 + angle / 2));
        EXPECT_TRUE(keeps(symmetry, 270.0 + angle - 0.1));
        EXPECT_FALSE(keeps(symmetry, 270.0 - 0.1));
        EXPECT_FALSE(keeps(symmetry, 270.0 + angle + 0.1));
        EXPECT_FALSE(keeps(symmetry, 90.0 + angle / 2));
        // The outer plane is the only one with a distance.
        EXPECT_EQ(symmetry.clipPlanes[2][3], 4.0);
        double w = (180.0 - angle) * 0.5 * double(degreesToRadians);
        EXPECT_DOUBLE_EQ(symmetry.clipPlanes[2][0], std::cos(w));
    }
}

// The direction (degrees) of a point as one copy keeps it: the copy's turn and, for the mirrored
// copy of a pair, its mirror undone, as the frame gives the planes.
bool copyKeeps(const Symmetry& symmetry, int pair, bool mirrored, double directionDegrees) {
    const double turn = double(pair) * double(symmetry.wedgeAngle);
    double local = directionDegrees - turn;
    if (mirrored) {
        local = 180.0 - local;
    }
    return keeps(symmetry, local);
}

// Whether any copy of the table entry keeps the direction.
bool someCopyKeeps(const Symmetry& symmetry, double directionDegrees) {
    for (int i = 0; i < symmetry.wedgeCount; i += 2) {
        if (copyKeeps(symmetry, i, false, directionDegrees) ||
            copyKeeps(symmetry, i, true, directionDegrees)) {
            return true;
        }
    }
    return false;
}

// Each copy reaches wedgeOpening past both its edges and no further, so the two copies of every
// shared edge, the last and the first included, both keep the directions right beside it.
TEST(SymmetryTable, NeighbouringCopiesOverlapBySliverAtEveryEdge) {
    const double opening = wedgeOpening * 180.0 / M_PI;  // degrees
    for (int copies = 10; copies <= 22; copies += 2) {
        SCOPED_TRACE(copies);
        Symmetry symmetry;
        buildSymmetry(symmetry, float(360.0 / copies));
        const double a = symmetry.wedgeAngle;
        // Alone, the wedge reaches past its edges by the opening and no further; the second
        // edge is turned with the float degreesToRadians, about an eighth of the opening short.
        EXPECT_TRUE(keeps(symmetry, 270.0 - 0.9 * opening));
        EXPECT_TRUE(keeps(symmetry, 270.0 + a + 0.8 * opening));
        EXPECT_FALSE(keeps(symmetry, 270.0 - 1.1 * opening));
        EXPECT_FALSE(keeps(symmetry, 270.0 + a + 1.1 * opening));
        for (int i = 0; i < symmetry.wedgeCount; i += 2) {
            const int next = (i + 2) % symmetry.wedgeCount;
            const double withinPair = 270.0 + i * a;
            const double betweenPairs = 270.0 + (i + 1) * a;
            for (double off : {-0.5 * opening, 0.0, 0.5 * opening}) {
                SCOPED_TRACE("pair " + std::to_string(i) + ", " + std::to_string(off) + " degrees");
                EXPECT_TRUE(copyKeeps(symmetry, i, false, withinPair + off));
                EXPECT_TRUE(copyKeeps(symmetry, i, true, withinPair + off));
                EXPECT_TRUE(copyKeeps(symmetry, i, false, betweenPairs + off));
                // The last pair's far edge meets the first pair's mirrored copy a full turn on.
                const double around = next == 0 ? 360.0 : 0.0;
                EXPECT_TRUE(copyKeeps(symmetry, next, true, betweenPairs + off - around));
            }
        }
        for (int k = 0; k < 3600; ++k) {
            EXPECT_TRUE(someCopyKeeps(symmetry, k * 0.1 + 0.05)) << k * 0.1 + 0.05 << " degrees";
        }
    }
}

struct CountCase {
    float angle;
    int copies;
};

TEST(SymmetryTable, LeftoverOfHalfADegreeOrLessAddsNoCopy) {
    // 179.75 and 89.875 leave exactly 0.5 degrees; the next float below leaves a hair more.
    const CountCase cases[] = {
        {179.75f, 2}, {std::nextafter(179.75f, 0.0f), 3},
        {89.875f, 4}, {std::nextafter(89.875f, 0.0f), 5},
        {33.0f, 11},  {25.69f, 14},
        {36.0f, 10},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.angle);
        Symmetry symmetry;
        buildSymmetry(symmetry, c.angle);
        EXPECT_EQ(symmetry.wedgeCount, c.copies);
    }
}

TEST(SymmetryTable, SmoothstepStartsAndEndsAtRest) {
    EXPECT_EQ(smoothstep(0.0), 0.0);
    EXPECT_EQ(smoothstep(1.0), 1.0);
    EXPECT_EQ(smoothstep(0.5), 0.5);
    const double h = 1e-6;
    EXPECT_NEAR((smoothstep(h) - smoothstep(0.0)) / h, 0.0, 1e-5);
    EXPECT_NEAR((smoothstep(1.0) - smoothstep(1.0 - h)) / h, 0.0, 1e-5);
}

}  // namespace
