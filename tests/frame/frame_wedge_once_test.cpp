// The wedge drawn once and copied around the view against the frame that draws every copy, at
// every symmetry and in glides, drawn in one pass and tile by tile, with the built-in pictures
// (two of them alpha-only) and with photographs: the unturned copies are the frame's own pixels,
// every copy lies where the frame draws it, no pixel is left undrawn and no black pinhole shows
// between copies. Without mirrors, and whenever it is not chosen, the frame is drawn as before.
#include <GL/gl.h>
#include <png.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "imaging/photo_paths.h"
#include "imaging/photo_supply.h"
#include "imaging/photo_texture.h"
#include "scene/render_scale.h"
#include "support/frame_capture.h"
#include "support/photo_fixtures.h"
#include "support/png_file.h"
#include "support/rgb_image.h"

namespace {

// The colour the back buffer holds before a frame: the frame never draws it, so a pixel of it is
// one the frame left undrawn.
constexpr std::uint8_t underneath[3] = {255, 0, 255};

struct View {
    int width;   // pixels
    int height;  // pixels
};
// The window's view, a tall one, and one of odd sides, whose centre falls between pixels.
const View views[] = {{632, 576}, {575, 631}, {801, 599}};

// The measures of one frame drawn both ways.
struct FrameComparison {
    double unturnedDifference;  // per channel over the first pair of copies, their seams left out
    double placeDifference;     // per channel over the view, both smoothed over 5 x 5 pixels
    int undrawn;                // pixels of the wedge drawn once still of the colour underneath
    int pinholes;               // black pixels among bright neighbours in it (in a glide, of
                                // those the frame of every copy does not leave black)
    int directPinholes;         // the same in the frame of every copy
    double brightness;          // mean channel of the frame of every copy
    double difference;          // per channel over the view, as drawn
    double motionDifference;    // the frame of every copy against itself a quarter frame later
};

// A quarter of a frame at 60 Hz, to the manual clock's millisecond: the picture moves by a
// fraction of a pixel, and where its lines lie a pixel apart that alone changes its pixels.
constexpr double quarterFrameSeconds = 0.004;

bool isBlack(const std::uint8_t* pixel) {
    return pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0;
}

int brightness(const std::uint8_t* pixel) {
    return int(pixel[0]) + int(pixel[1]) + int(pixel[2]);
}

// The two rays from the view's centre that bound a glide's gap before the circle in the frame of
// every copy: its last copy's clip plane 1, and the first mirror's, as the frame turns them.
struct GapRays {
    bool present;       // the copies do not close the circle
    double rays[2][2];  // unit directions, in view pixels
};

GapRays gapRays(const Symmetry& symmetry) {
    GapRays gap = {};
    const int pairs = (symmetry.wedgeCount + 1) / 2;
    gap.present = std::fabs(2.0 * pairs * double(symmetry.wedgeAngle) - 360.0) > 1e-3;
    const double* plane = symmetry.clipPlanes[1];
    const double boundary = std::atan2(plane[0], -plane[1]);
    const double last = boundary + 2.0 * (pairs - 1) * double(symmetry.wedgeAngle) * M_PI / 180.0;
    const double first = M_PI - boundary;
    gap.rays[0][0] = std::cos(last);
    gap.rays[0][1] = std::sin(last);
    gap.rays[1][0] = std::cos(first);
    gap.rays[1][1] = std::sin(first);
    return gap;
}

// llvmpipe places a triangle's corners on a grid of 1/256 pixel, so the line a copy's edge takes
// may lie up to half of that from where it was given, in each of the two frames compared; the
// ten-thousandth of a pixel more is for the float arithmetic of clip planes and corners.
constexpr double rasterTolerance = 1.0 / 256.0 + 1e-4;

// Whether the centre of the pixel in column x and row y (top first) lies within the rasteriser's
// tolerance of one of the gap's rays: which of two frames leaves such a pixel black is a matter of
// how each placed its corners.
bool onGapRay(const GapRays& gap, int x, int y, int width, int height) {
    if (!gap.present) {
        return false;
    }
    const double px = double(x) + 0.5 - 0.5 * double(width);
    const double py = double(height - 1 - y) + 0.5 - 0.5 * double(height);
    for (const auto& ray : gap.rays) {
        const double along = px * ray[0] + py * ray[1];
        const double across = std::fabs(px * ray[1] - py * ray[0]);
        if (along > 0.0 && across < rasterTolerance) {
            return true;
        }
    }
    return false;
}

// A black pixel whose eight neighbours all show the picture: the cleared colour seen through a
// hole between copies, where the picture itself is nowhere near black. Pixels black in the
// reference, when given, are left out: the thin gap a glide's copies leave before the circle, as
// are those on that gap's edges.
int pinholes(const std::vector<std::uint8_t>& rgb, int width, int height,
             const std::vector<std::uint8_t>* reference = nullptr, const GapRays& gap = {}) {
    int count = 0;
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 1; x + 1 < width; ++x) {
            const std::size_t at = (std::size_t(y) * width + x) * 3;
            const std::uint8_t* pixel = &rgb[at];
            if (!isBlack(pixel) || (reference != nullptr && isBlack(&(*reference)[at])) ||
                onGapRay(gap, x, y, width, height)) {
                continue;
            }
            bool surrounded = true;
            for (int dy = -1; dy <= 1 && surrounded; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::uint8_t* near = &rgb[(std::size_t(y + dy) * width + x + dx) * 3];
                    if ((dx != 0 || dy != 0) && brightness(near) < 60) {
                        surrounded = false;
                        break;
                    }
                }
            }
            count += surrounded ? 1 : 0;
        }
    }
    return count;
}

int undrawnPixels(const std::vector<std::uint8_t>& rgb) {
    int count = 0;
    for (std::size_t k = 0; k + 2 < rgb.size(); k += 3) {
        count +=
            rgb[k] == underneath[0] && rgb[k + 1] == underneath[1] && rgb[k + 2] == underneath[2]
                ? 1
                : 0;
    }
    return count;
}

// Writes a frame as a PNG into GLIMMERDALE_FRAME_PICTURES, when set, to look at.
void keepPicture(const std::vector<std::uint8_t>& rgb, int width, int height,
                 const std::string& name) {
    const char* folder = std::getenv("GLIMMERDALE_FRAME_PICTURES");
    if (folder != nullptr) {
        writePng(std::string(folder) + "/" + name + ".png", rgbImage(rgb, width, height));
    }
}

class WedgeOnceTest : public FrameTest {
  protected:
    // Views of the program's sizes, without a depth buffer as its windows have none.
    static void SetUpTestSuite() { ASSERT_TRUE(createOffscreenGL(gl, 1023, 767, 0)); }

    void TearDown() override {
        FrameTest::TearDown();
        supply.reset();
    }

    void makeScene(int width, int height) {
        useManualClock();
        scene.reset();
        scene = std::make_unique<Scene>(width, height, createEffect, supply.get());
    }

    // The frame drawn at that time, the wedge once or every copy, over the colour underneath.
    std::vector<std::uint8_t> frame(double seconds, bool mirrors, bool wedgeOnce, bool onePass) {
        scene->wedge.chosen = wedgeOnce;
        currentEffect->drawsTilePairs = onePass;
        lastSymmetrySwitch = float(seconds);
        glClearColor(underneath[0] / 255.0f, underneath[1] / 255.0f, underneath[2] / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        drawAt(seconds, mirrors ? mirrorsRequested : 0u);
        std::vector<std::uint8_t> rgb;
        readFrame(scene->viewWidth, scene->viewHeight, rgb);
        return rgb;
    }

    // The same frame of the mirrored kaleidoscope both ways, a glide under way going on alike.
    FrameComparison compare(double seconds, bool onePass, const std::string& name) {
        const SymmetryTransition glide = symmetryTransition;
        const std::vector<std::uint8_t> direct = frame(seconds, true, false, onePass);
        symmetryTransition = glide;
        const std::vector<std::uint8_t> once = frame(seconds, true, true, onePass);
        const int width = scene->viewWidth;
        const int height = scene->viewHeight;
        keepPicture(direct, width, height, name + "-direct");
        keepPicture(once, width, height, name + "-once");
        FrameComparison comparison = {};
        // The first pair's copies, the direct one and its mirror image across the first edge,
        // read the texture at its texels' centres. (In a glide the last copies lie over them.)
        const double angle = double(scene->frameSymmetry().wedgeAngle);
        const Ring pair = {4.0, angle, 2.0};
        comparison.unturnedDifference =
            sectorDifference(rgbImage(direct, width, height), rgbImage(once, width, height), pair,
                             270.0 - angle, 270.0 + angle);
        comparison.placeDifference = meanDifference(smoothedFrame(direct, width, height, 2),
                                                    smoothedFrame(once, width, height, 2));
        comparison.undrawn = undrawnPixels(once);
        comparison.pinholes = glide.active ? pinholes(once, width, height, &direct,
                                                      gapRays(symmetryTransition.interpolated))
                                           : pinholes(once, width, height);
        comparison.directPinholes = pinholes(direct, width, height);
        double total = 0.0;
        for (std::uint8_t value : direct) {
            total += value;
        }
        comparison.brightness = total / double(direct.size());
        comparison.difference =
            meanDifference(rgbImage(direct, width, height), rgbImage(once, width, height));
        if (!glide.active) {
            const std::vector<std::uint8_t> later =
                frame(seconds + quarterFrameSeconds, true, false, onePass);
            comparison.motionDifference =
                meanDifference(rgbImage(direct, width, height), rgbImage(later, width, height));
        }
        return comparison;
    }

    // The turned copies are resampled from the wedge's texels with a linear filter, so they are a
    // little softer than the frame's (bench/README.md gives by how much); smoothed, a copy in the
    // wrong place or turned the wrong way would differ by tens.
    void expectAlike(const FrameComparison& c, bool held) {
        EXPECT_GT(c.brightness, 10.0) << "a frame with a picture in it";
        if (held) {
            EXPECT_LT(c.unturnedDifference, 0.25);
        }
        EXPECT_LT(c.placeDifference, held ? 1.0 : 1.5);
        EXPECT_EQ(c.undrawn, 0);
        EXPECT_EQ(c.pinholes, 0) << "the frame of every copy has " << c.directPinholes;
    }

    // Every held symmetry at times that show each pair of pictures, in each view. Unsmoothed, the
    // turned copies differ from the frame's wherever lines lie a pixel or two apart, as much as
    // the frame differs from itself after a sub-pixel motion; on average over every case the wedge
    // drawn once stays closer to the frame than that (a copy read a quarter texel off is not).
    void expectHeldSymmetriesAlike(const double (&times)[4], const std::string& label) {
        double difference = 0.0;
        double motionDifference = 0.0;
        for (const View& view : views) {
            makeScene(view.width, view.height);
            for (double seconds : times) {
                for (int entry = 0; entry < symmetryCount; ++entry) {
                    for (bool onePass : {true, false}) {
                        const std::string name =
                            label + "-" + std::to_string(view.width) + "x" +
                            std::to_string(view.height) + "-" + std::to_string(int(seconds)) +
                            "s-entry" + std::to_string(entry) + (onePass ? "-onepass" : "-blended");
                        SCOPED_TRACE(name);
                        symmetryTransition = {};
                        scene->selectSymmetry(entry, false);
                        const FrameComparison comparison = compare(seconds, onePass, name);
                        expectAlike(comparison, true);
                        difference += comparison.difference;
                        motionDifference += comparison.motionDifference;
                    }
                }
            }
        }
        EXPECT_LT(difference, motionDifference)
            << "summed over the cases, against the frame's own a quarter frame later";
    }

    std::unique_ptr<PhotoSupply> supply;
};

TEST_F(WedgeOnceTest, IsOffUnlessChosenAndThenMesaDrawsTheWedgeOnce) {
    makeScene(632, 576);
    drawAt(20.0);
    EXPECT_FALSE(scene->wedge.chosen);
    EXPECT_EQ(scene->wedge.texture, 0u) << "nothing of the wedge drawn once unless chosen";
    EXPECT_TRUE(canDrawWedgeOnce()) << "llvmpipe has framebuffer objects and GLSL";
    scene->wedge.chosen = true;
    drawAt(20.1);
    EXPECT_NE(scene->wedge.texture, 0u);
    EXPECT_EQ(scene->wedge.copies.count, 2 * ((scene->frameSymmetry().wedgeCount + 1) / 2));
    // The box of the wedge is much less than the view, though it reaches the view's corners.
    const WedgeBox& box = scene->wedge.box;
    EXPECT_LT(box.width * box.height, 632 * 576 / 2);
    EXPECT_LE(box.width, scene->wedge.textureWidth);
    EXPECT_LE(box.height, scene->wedge.textureHeight);
}

// Chosen, the wedge drawn once leaves the automatic render scale as it was, a 1920 x 1080 view
// reduced on llvmpipe; asked to draw that view whole, the scene draws it once.
TEST_F(WedgeOnceTest, ChosenItLeavesTheAutomaticScaleAndDrawsAWholeFullHdViewOnce) {
    makeScene(632, 576);
    ASSERT_TRUE(scene->softwareRenderer) << "the tests run on Mesa's llvmpipe";
    scene->wedge.chosen = true;
    scene->resize(1920, 1080);
    EXPECT_NEAR(scene->renderScale, 0.411, 0.001);
    drawAt(20.0);
    EXPECT_EQ(scene->wedge.texture, 0u) << "a reduced frame draws every copy";
    scene->setRenderScale(1.0f);
    drawAt(20.1);
    EXPECT_NE(scene->wedge.texture, 0u);
    EXPECT_EQ(scene->wedge.viewWidth, 1920);
}

// A view so much wider than high that its wedge, out to the corners, costs llvmpipe more than the
// copies save is drawn copy by copy, as before.
TEST_F(WedgeOnceTest, AViewWhoseWedgeCostsMoreThanItsCopiesIsDrawnAsBefore) {
    makeScene(1000, 60);
    scene->wedge.chosen = true;
    ASSERT_GT(wedgeOnceCost(1000, 60), onePassCost(1000, 60, 1.0f));
    const std::vector<std::uint8_t> direct = frame(20.0, true, false, true);
    EXPECT_EQ(frame(20.0, true, true, true), direct);
    EXPECT_EQ(scene->wedge.texture, 0u);
    scene->resize(600, 400);
    frame(20.0, true, true, true);
    EXPECT_NE(scene->wedge.texture, 0u);
}

// A snapshot draws the frame on the screen again at the clock's last reading: with the wedge
// drawn once that is the same frame, held or in a glide, and the view is read whole.
TEST_F(WedgeOnceTest, TheFrameDrawnAgainForASnapshotIsTheFrameOnTheScreen) {
    makeScene(632, 576);
    scene->wedge.chosen = true;
    for (bool glide : {false, true}) {
        SCOPED_TRACE(glide ? "in a glide" : "held");
        symmetryTransition = {};
        scene->selectSymmetry(1, false);
        scene->time = 40.0f;
        if (glide) {
            scene->selectSymmetry(5, true);
        }
        const std::vector<std::uint8_t> shown = frame(41.3, true, true, true);
        glClear(GL_COLOR_BUFFER_BIT);
        scene->redrawAtLastReading(mirrorsRequested);
        std::vector<std::uint8_t> again;
        readFrame(scene->viewWidth, scene->viewHeight, again);
        EXPECT_EQ(again, shown);
        EXPECT_EQ(undrawnPixels(shown), 0);
    }
}

// The built-in pictures: the eye and the marble in colour, the two others alpha-only.
TEST_F(WedgeOnceTest, LooksAsTheFrameOfEveryCopyAtEverySymmetry) {
    makeScene(64, 64);
    int alphaOnly = 0;
    for (const Picture& picture : currentEffect->pictures) {
        alphaOnly += picture.bitsPerPixel == 8 ? 1 : 0;
    }
    ASSERT_GT(alphaOnly, 0) << "the alpha-only pictures are among those compared";
    const double times[4] = {12.5, 47.25, 101.0, 143.75};
    expectHeldSymmetriesAlike(times, "pictures");
}

TEST_F(WedgeOnceTest, LooksAsTheFrameOfEveryCopyWithPhotographs) {
    std::string folder = testing::TempDir() + "wedge_once_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    for (unsigned k = 0; k < 4; ++k) {
        RgbaPicture picture = gradientPicture(640, 480, k + 1);
        // Fine lines over the broad shapes, as a photograph's edges.
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                if ((x + 3 * y) % 11 < 2) {
                    picture.at(x, y)[0] = 255;
                }
            }
        }
        ASSERT_TRUE(writeFileBytes(folder + "/photo" + std::to_string(k) + ".jpg",
                                   encodePhotoJpeg(picture, {})));
    }
    supply = std::make_unique<PhotoSupply>(findPhotoFiles({folder}));
    supply->start(largestPhotoTextureSide());
    const double times[4] = {8.0, 40.0, 71.0, 109.0};
    expectHeldSymmetriesAlike(times, "photos");
}

// In a glide the copies do not close the circle: they overlap, the last over the first as the
// frame of every copy lays them, or fall short of it, where the view is black. Drawn in one pass,
// as wherever the wedge can be drawn once: tile by tile, the frame of every copy blends the last
// copies over the first with the tiles' alpha, where the copies of the wedge drawn once cover.
TEST_F(WedgeOnceTest, LooksAsTheFrameOfEveryCopyInGlides) {
    const struct {
        int from;
        int to;
    } glides[] = {{0, 6}, {6, 0}, {1, 2}, {3, 4}, {4, 3}, {5, 2}};
    bool overlapped = false;
    bool shortOfTheCircle = false;
    for (const View& view : views) {
        makeScene(view.width, view.height);
        for (const auto& glide : glides) {
            for (double into : {0.05, 0.3, 0.9, 1.4, 1.85, 1.95}) {
                for (double start : {30.0, 75.0}) {
                    const std::string name =
                        "glide-" + std::to_string(view.width) + "x" + std::to_string(view.height) +
                        "-" + std::to_string(glide.from) + "to" + std::to_string(glide.to) +
                        "-from" + std::to_string(int(start)) + "s-at" +
                        std::to_string(int(into * 100));
                    SCOPED_TRACE(name);
                    symmetryTransition = {};
                    scene->selectSymmetry(glide.from, false);
                    scene->time = float(start);
                    scene->selectSymmetry(glide.to, true);
                    expectAlike(compare(start + into, true, name), false);
                    const Symmetry& drawn = symmetryTransition.interpolated;
                    const double covered =
                        2.0 * ((drawn.wedgeCount + 1) / 2) * double(drawn.wedgeAngle);
                    // Short by more than the outer edges' turns outwards, a gap is left.
                    const bool falls = 360.0 - covered > 2.0 * wedgeOpening * 180.0 / M_PI;
                    overlapped = overlapped || covered > 360.001;
                    shortOfTheCircle = shortOfTheCircle || falls;
                    EXPECT_EQ(scene->wedge.copies.fallsShort, falls);
                }
            }
        }
    }
    EXPECT_TRUE(overlapped) << "glides whose copies go past the circle";
    EXPECT_TRUE(shortOfTheCircle) << "glides whose copies fall short of it";
}

// Without mirrors the frame is one copy of the wedge over the view, drawn as it always was.
TEST_F(WedgeOnceTest, WithoutMirrorsTheFrameIsDrawnAsBefore) {
    for (const View& view : views) {
        makeScene(view.width, view.height);
        for (double seconds : {12.5, 101.0}) {
            SCOPED_TRACE(std::to_string(view.width) + " x " + std::to_string(view.height) + " at " +
                         std::to_string(seconds) + " s");
            scene->selectSymmetry(2, false);
            const std::vector<std::uint8_t> direct = frame(seconds, false, false, true);
            const std::vector<std::uint8_t> once = frame(seconds, false, true, true);
            EXPECT_EQ(direct, once);
            EXPECT_EQ(undrawnPixels(once), 0);
        }
    }
}

// The frame of every copy stays the reference and the fallback: the copies' texture takes no part
// in it, and each way leaves the GL state the next frame of either way expects.
TEST_F(WedgeOnceTest, EachWayDrawsTheSameAfterFramesOfTheOther) {
    makeScene(632, 576);
    scene->selectSymmetry(4, false);
    const std::vector<std::uint8_t> before = frame(33.0, true, false, true);
    frame(33.0, true, true, true);
    frame(34.0, true, true, false);
    EXPECT_EQ(frame(33.0, true, false, true), before);
    const std::vector<std::uint8_t> onceBefore = frame(33.0, true, true, true);
    frame(35.0, true, false, false);
    EXPECT_EQ(frame(33.0, true, true, true), onceBefore);
}

}  // namespace
