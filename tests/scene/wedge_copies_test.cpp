// Where the copies of the wedge drawn once go: neighbouring triangles share their corners bit for
// bit, the circle is closed on the first edge's own corner, a glide's copies overlap or leave a
// gap, every triangle reaches past the view's corners, and the box holds the wedge with its
// margin, inside the texture made for the widest wedge.
#include "scene/wedge_copies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "scene/symmetry.h"

namespace {

struct View {
    int width;   // pixels
    int height;  // pixels
};
const View views[] = {{632, 576}, {1024, 768}, {1920, 1080}, {3840, 2160}, {575, 631}, {801, 599}};

bool sameBits(const float (&a)[2], const float (&b)[2]) {
    return std::memcmp(a, b, sizeof a) == 0;
}

// Angles of the table and of glides between its entries, some just short of an even count's.
// Among them two a glide passes that fall short of the circle by less than the outer edges' two
// turns, so that their turned copies overlap: twelve of them 0.0015 degrees short, sixteen
// 0.002.
const float angles[] = {36.0f,  30.0f, 25.714285f, 22.5f, 20.0f,  18.0f,      16.363636f, 35.99f,
                        22.49f, 31.7f, 27.3f,      19.1f, 17.05f, 29.999875f, 22.499875f};

struct Laid {
    Symmetry symmetry;
    WedgeBox box;
    int textureWidth;
    int textureHeight;
    WedgeCopies copies;
};

Laid layOut(const View& view, float angle) {
    Laid laid = {};
    buildSymmetry(laid.symmetry, angle);
    laid.box = wedgeBox(view.width, view.height, angle);
    wedgeTextureSize(view.width, view.height, laid.textureWidth, laid.textureHeight);
    layOutWedgeCopies(laid.copies, laid.symmetry, view.width, view.height, laid.box,
                      laid.textureWidth, laid.textureHeight);
    return laid;
}

double coveredDegrees(const Symmetry& symmetry) {
    return 2.0 * ((symmetry.wedgeCount + 1) / 2) * double(symmetry.wedgeAngle);
}

TEST(WedgeCopies, OneTrianglePerCopyInPairsSharingTheirCornersBitForBit) {
    for (const View& view : views) {
        for (float angle : angles) {
            SCOPED_TRACE(std::to_string(view.width) + " x " + std::to_string(view.height) + ", " +
                         std::to_string(angle) + " degrees");
            const Laid laid = layOut(view, angle);
            const WedgeCopies& copies = laid.copies;
            ASSERT_EQ(copies.count, 2 * ((laid.symmetry.wedgeCount + 1) / 2));
            for (int k = 0; k < copies.count; ++k) {
                EXPECT_EQ(copies.copies[k].position[0][0], 0.0f) << "copy " << k;
                EXPECT_EQ(copies.copies[k].position[0][1], 0.0f) << "copy " << k;
            }
            // Pair i: the direct copy over edges i and i + 1, then its mirror over i - 1 and i;
            // the next pair's mirror begins on the edge where this pair's direct copy ends.
            for (int pair = 0; 2 * pair + 1 < copies.count; ++pair) {
                const CopyTriangle& direct = copies.copies[2 * pair];
                const CopyTriangle& mirrored = copies.copies[2 * pair + 1];
                EXPECT_TRUE(sameBits(direct.position[1], mirrored.position[2])) << "pair " << pair;
                if (2 * pair + 3 < copies.count) {
                    const CopyTriangle& nextMirror = copies.copies[2 * pair + 3];
                    EXPECT_TRUE(sameBits(direct.position[2], nextMirror.position[1]))
                        << "pair " << pair;
                }
            }
        }
    }
}

TEST(WedgeCopies, HeldSymmetriesCloseTheCircleOnTheFirstEdgesCorner) {
    for (const View& view : views) {
        for (int copies = 10; copies <= 22; copies += 2) {
            SCOPED_TRACE(std::to_string(view.width) + " x " + std::to_string(view.height) + ", " +
                         std::to_string(copies) + " copies");
            const Laid laid = layOut(view, float(360.0 / copies));
            const WedgeCopies& laidOut = laid.copies;
            ASSERT_EQ(laidOut.count, copies);
            EXPECT_FALSE(laidOut.fallsShort);
            // The last direct copy ends on the first mirror's far edge, the same bits.
            EXPECT_TRUE(
                sameBits(laidOut.copies[copies - 2].position[2], laidOut.copies[1].position[1]));
        }
    }
}

TEST(WedgeCopies, AGlidesCopiesOverlapOrLeaveAGapThatIsDrawnBlack) {
    int overlaps = 0;
    int gaps = 0;
    for (float angle : angles) {
        SCOPED_TRACE(std::to_string(angle) + " degrees");
        const Laid laid = layOut(views[0], angle);
        const double covered = coveredDegrees(laid.symmetry);
        const bool falls = 360.0 - covered > 2.0 * wedgeOpening * 180.0 / M_PI;
        EXPECT_EQ(laid.copies.fallsShort, falls);
        gaps += falls ? 1 : 0;
        overlaps += covered > 360.0 + 1e-3 ? 1 : 0;
        if (falls) {
            // From the last copy's far edge to the first copy's, the same bits on both.
            const CopyTriangle& gap = laid.copies.gap;
            EXPECT_TRUE(
                sameBits(gap.position[1], laid.copies.copies[laid.copies.count - 2].position[2]));
            EXPECT_TRUE(sameBits(gap.position[2], laid.copies.copies[1].position[1]));
            EXPECT_LT(360.0 - covered, 0.5) << "the gap is thinner than half a degree";
        }
    }
    EXPECT_GT(overlaps, 0);
    EXPECT_GT(gaps, 0);
}

// Direction of a corner given in clip coordinates, seen in the view's pixels, radians.
double cornerDirection(const float (&position)[2], const View& view) {
    return std::atan2(0.5 * view.height * double(position[1]),
                      0.5 * view.width * double(position[0]));
}

// The angle from a to b counter-clockwise, in (-pi, pi].
double turnFrom(double a, double b) {
    return std::remainder(b - a, 2.0 * M_PI);
}

// Where the copies do not close the circle, the last copy reaches at least as far as the frame of
// every copy draws it, whose clip plane 1 is turned outwards by wedgeOpening (and stops short of
// the edge by the float degrees of buildSymmetry), and the first mirror reaches as far back as that
// plane mirrored: the gap a glide leaves, drawn black, lies inside the frame's own gap, and no
// pixel centre that the frame shows picture at falls in it.
TEST(WedgeCopies, TheOuterEdgesReachAsFarAsTheFramesClipPlanes) {
    int gaps = 0;
    for (const View& view : views) {
        for (float angle : angles) {
            SCOPED_TRACE(std::to_string(view.width) + " x " + std::to_string(view.height) + ", " +
                         std::to_string(angle) + " degrees");
            const Laid laid = layOut(view, angle);
            if (std::fabs(coveredDegrees(laid.symmetry) - 360.0) <= 1e-3) {
                continue;
            }
            const double* plane = laid.symmetry.clipPlanes[1];
            // Plane 1's boundary in the frame's first copy, and turned to the last one.
            const double boundary = std::atan2(plane[0], -plane[1]);
            const int lastPair = (laid.symmetry.wedgeCount + 1) / 2 - 1;
            const double lastBoundary =
                boundary + 2.0 * lastPair * double(laid.symmetry.wedgeAngle) * M_PI / 180.0;
            const double firstBoundary = M_PI - boundary;
            const WedgeCopies& copies = laid.copies;
            const double lastReach = turnFrom(
                lastBoundary, cornerDirection(copies.copies[copies.count - 2].position[2], view));
            const double firstReach =
                turnFrom(cornerDirection(copies.copies[1].position[1], view), firstBoundary);
            // A millionth of a radian is a hundredth of a pixel at the corners of 3840 x 2160.
            EXPECT_GT(lastReach, 1e-6) << "the last copy stops short of the frame's";
            EXPECT_GT(firstReach, 1e-6) << "the first mirror stops short of the frame's";
            EXPECT_LT(lastReach, 2.0 * wedgeOpening);
            EXPECT_LT(firstReach, 2.0 * wedgeOpening);
            gaps += copies.fallsShort ? 1 : 0;
        }
    }
    EXPECT_GT(gaps, 0);
}

// Each triangle's outer side, a chord, passes outside the view's corners, so that the copies
// cover the whole view.
TEST(WedgeCopies, EveryTriangleReachesPastTheViewsCorners) {
    for (const View& view : views) {
        for (float angle : angles) {
            SCOPED_TRACE(std::to_string(view.width) + " x " + std::to_string(view.height) + ", " +
                         std::to_string(angle) + " degrees");
            const Laid laid = layOut(view, angle);
            const double cornerRadius = 0.5 * std::hypot(view.width, view.height);
            for (int k = 0; k < laid.copies.count; ++k) {
                const CopyTriangle& copy = laid.copies.copies[k];
                // The chord's distance from the centre, in pixels.
                const double ax = 0.5 * view.width * copy.position[1][0];
                const double ay = 0.5 * view.height * copy.position[1][1];
                const double bx = 0.5 * view.width * copy.position[2][0];
                const double by = 0.5 * view.height * copy.position[2][1];
                const double chord = std::fabs(ax * by - ay * bx) / std::hypot(bx - ax, by - ay);
                EXPECT_GT(chord, cornerRadius + 1.0) << "copy " << k;
            }
        }
    }
}

// The box holds the wedge from its apex out to the view's corners with the margin, and the
// texture made for the widest wedge holds the box of every angle; the box's corner on the first
// edge takes the texel the view's centre falls on.
TEST(WedgeCopies, TheBoxHoldsTheWedgeWithItsMarginInsideTheTexture) {
    for (const View& view : views) {
        int textureWidth = 0;
        int textureHeight = 0;
        wedgeTextureSize(view.width, view.height, textureWidth, textureHeight);
        for (float angle : angles) {
            SCOPED_TRACE(std::to_string(view.width) + " x " + std::to_string(view.height) + ", " +
                         std::to_string(angle) + " degrees");
            const WedgeBox box = wedgeBox(view.width, view.height, angle);
            const double centreX = 0.5 * view.width;
            const double centreY = 0.5 * view.height;
            const double radius = 0.5 * std::hypot(view.width, view.height);
            const double margin = wedgeMarginPixels;
            EXPECT_LE(box.left, centreX - margin);
            EXPECT_GE(box.bottom + box.height, centreY + margin);
            EXPECT_LE(box.bottom, centreY - radius - margin);
            EXPECT_GE(box.left + box.width,
                      centreX + radius * std::sin(double(angle) * M_PI / 180.0) + margin);
            // Whole pixels, no more than one beyond the margin on each side.
            EXPECT_GT(box.left, centreX - margin - 1.0);
            EXPECT_LE(box.width, textureWidth);
            EXPECT_LE(box.height, textureHeight);
        }
    }
}

TEST(WedgeCopies, AnEmptyViewHasNoCopies) {
    Symmetry symmetry;
    buildSymmetry(symmetry, 22.5f);
    WedgeCopies copies = {};
    copies.count = 5;
    layOutWedgeCopies(copies, symmetry, 0, 480, wedgeBox(0, 480, 22.5f), 10, 10);
    EXPECT_EQ(copies.count, 0);
    EXPECT_FALSE(copies.fallsShort);
}

}  // namespace
