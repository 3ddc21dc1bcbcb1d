// Every pixel of the view is covered by a copy of the wedge: drawn with content that has no black
// anywhere, no pixel inside the circle the copies fill keeps the clear colour, along the edges
// where two copies meet, at the centre where all of them do, and where the last copy meets the
// first, at every symmetry, turn and view size, drawn whole or reduced and stretched.
#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "scene/effect.h"
#include "support/frame_capture.h"

namespace {

constexpr double eyeDistance = 5.5;  // camera on +z, 90-degree field of view
// The effect's colour, far from the black the view is cleared to.
constexpr std::uint8_t solidColour[3] = {240, 200, 120};

// The photo tile's square in one opaque colour: turned with the scene time as a tile turns, so
// that each turn cuts the copies' polygons differently, and as large as a tile.
class SolidTileEffect : public Effect {
  public:
    using Effect::Effect;

    void init() override { glClearColor(0.0f, 0.0f, 0.0f, 1.0f); }
    void beginRender() override {
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    void render() override {
        glPushMatrix();
        glRotatef(float(double(scene->time) * tileTurnDegreesPerSecond), 0.0f, 0.0f, 1.0f);
        const float s = tileScale(scene->viewWidth, scene->viewHeight);
        glScalef(s, s, s);
        glColor3ub(solidColour[0], solidColour[1], solidColour[2]);
        glBegin(GL_QUADS);
        glVertex3f(-1.0f, -1.0f, 0.0f);
        glVertex3f(1.0f, -1.0f, 0.0f);
        glVertex3f(1.0f, 1.0f, 0.0f);
        glVertex3f(-1.0f, 1.0f, 0.0f);
        glEnd();
        glPopMatrix();
    }
    void endRender() override { glDisable(GL_CULL_FACE); }
};

struct ViewSize {
    int width;   // pixels
    int height;  // pixels
};

// The window's size, odd sizes that put the centre and the upright edges on pixel centres, a
// full-screen 4:3 view, and a square one.
const ViewSize viewSizes[] = {{632, 576}, {633, 577}, {401, 300}, {1024, 768}, {255, 255}};
// Scene times, so turns of the tile, from the start to ten minutes on.
const double sceneTimes[] = {0.0, 3.7, 12.5, 29.0, 47.25, 101.0, 257.3, 600.125};

struct Holes {
    int count;          // pixels inside the circle that fell short of the content
    std::string where;  // the first few of them, "(column, row)"
};

// Whether the pixel at that column and row (top row first) lies inside the circle the copies
// cover, less a margin in pixels: the tile's square turns, so only its inscribed circle is
// always covered.
bool insideCoveredCircle(const Scene& scene, int column, int row, double margin) {
    const double pixelsPerUnit = double(scene.viewHeight) / 2.0 / eyeDistance;
    const double radius =
        double(tileScale(scene.viewWidth, scene.viewHeight)) * pixelsPerUnit - margin;
    const double x = column + 0.5 - scene.viewWidth / 2.0;
    const double y = scene.viewHeight / 2.0 - (row + 0.5);
    return x * x + y * y < radius * radius;
}

// The pixels inside the covered circle for which shortOf answers true.
template <typename ShortOf>
Holes findHoles(const Scene& scene, const std::vector<std::uint8_t>& rgb, double margin,
                ShortOf shortOf) {
    Holes holes = {0, ""};
    for (int row = 0; row < scene.viewHeight; ++row) {
        for (int column = 0; column < scene.viewWidth; ++column) {
            const std::uint8_t* pixel =
                &rgb[(std::size_t(row) * std::size_t(scene.viewWidth) + std::size_t(column)) * 3];
            if (!insideCoveredCircle(scene, column, row, margin) || !shortOf(pixel)) {
                continue;
            }
            if (++holes.count <= 6) {
                holes.where += " (" + std::to_string(column) + ", " + std::to_string(row) + ")";
            }
        }
    }
    return holes;
}

// The clear colour, or near it.
bool isBlack(const std::uint8_t* pixel) {
    return pixel[0] < 16 && pixel[1] < 16 && pixel[2] < 16;
}

// Anything but the solid colour, to within a stretch's rounding.
bool isNotTheSolidColour(const std::uint8_t* pixel) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(pixel[c]) - int(solidColour[c])) > 4) {
            return true;
        }
    }
    return false;
}

class FrameCoverageTest : public FrameTest {
  protected:
    // Large enough for the largest view drawn here whole.
    static void SetUpTestSuite() { ASSERT_TRUE(createOffscreenGL(gl, 1024, 768)); }

    // One frame of the scene's effect at that time and table entry, read back.
    std::vector<std::uint8_t> frameOf(double seconds, int symmetryIndex) {
        lastSymmetrySwitch = float(seconds);
        symmetryTransition = {};
        scene->selectSymmetry(symmetryIndex, false);
        drawAt(seconds);
        std::vector<std::uint8_t> rgb;
        readFrame(scene->viewWidth, scene->viewHeight, rgb);
        return rgb;
    }

    // The frame's pixels inside the covered circle that are not the solid colour, summed over
    // every table entry and scene time; each frame that has any is reported with them.
    int solidHolesEverywhere(double margin) {
        int total = 0;
        for (int entry = 0; entry < symmetryCount; ++entry) {
            for (double seconds : sceneTimes) {
                const std::vector<std::uint8_t> rgb = frameOf(seconds, entry);
                const Holes holes = findHoles(*scene, rgb, margin, isNotTheSolidColour);
                EXPECT_EQ(holes.count, 0) << scene->symmetries[entry].wedgeCount << " wedges at "
                                          << seconds << " s: uncovered pixels" << holes.where;
                total += holes.count;
            }
        }
        return total;
    }

    void makeSolidScene(int width, int height) {
        makeScene(width, height);
        scene->effect = std::make_unique<SolidTileEffect>(scene.get());
        scene->effect->init();
    }
};

TEST_F(FrameCoverageTest, EveryPixelOfTheCircleShowsAnOpaqueEffectAtEverySymmetryAndSize) {
    int total = 0;
    for (const ViewSize& size : viewSizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        makeSolidScene(size.width, size.height);
        scene->setRenderScale(1.0f);
        total += solidHolesEverywhere(0.0);
    }
    EXPECT_EQ(total, 0) << "uncovered pixels in all the frames";
}

// Reduced and stretched, a pixel the reduced frame left black would show as a dark spot.
TEST_F(FrameCoverageTest, EveryPixelOfTheCircleShowsAnOpaqueEffectDrawnReduced) {
    int total = 0;
    for (float scale : {0.25f, 0.5f, 0.75f}) {
        for (const ViewSize& size : {viewSizes[0], viewSizes[1]}) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) +
                         " at scale " + std::to_string(scale));
            makeSolidScene(size.width, size.height);
            scene->setRenderScale(scale);
            ASSERT_EQ(scene->renderScale, scale);
            // The stretch smooths over a pixel of the reduced frame: keep a pixel's width off the
            // circle's rim.
            total += solidHolesEverywhere(2.0 / scale);
        }
    }
    EXPECT_EQ(total, 0) << "uncovered pixels in all the frames";
}

// The colour white pictures give over black: each visible tile laid over the ones before it.
std::uint8_t whiteTilesColour(const PhotoZoomEffect& effect) {
    double shown = 0.0;
    for (const PhotoTile& tile : effect.tiles) {
        shown = double(tile.alpha) + (1.0 - double(tile.alpha)) * shown;
    }
    return std::uint8_t(std::lround(255.0 * shown));
}

// The program's own effect, its pictures made white: every pixel of the circle shows the tiles'
// cross-fade over black, neither left black between two copies nor blended twice where they
// overlap, drawn in one pass or tile by tile.
TEST_F(FrameCoverageTest, EveryPixelOfTheCircleShowsWhitePhotoTilesOnce) {
    GLuint white = 0;
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const std::vector<std::uint8_t> texels(4 * 4 * 3, 255);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    int black = 0;
    int others = 0;
    for (const ViewSize& size : {viewSizes[0], viewSizes[1]}) {
        for (bool onePass : {true, false}) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) +
                         (onePass ? ", in one pass" : ", tile by tile"));
            useManualClock();
            makeScene(size.width, size.height);
            scene->setRenderScale(1.0f);
            for (Picture& picture : currentEffect->pictures) {
                glDeleteTextures(1, &picture.texture);
                picture.texture = white;
                picture.bitsPerPixel = 24;
            }
            currentEffect->drawsTilePairs = onePass;
            // The tiles' cycles only go forwards: the times outside, in their order.
            for (double seconds : sceneTimes) {
                for (int entry = 0; entry < symmetryCount; ++entry) {
                    const std::vector<std::uint8_t> rgb = frameOf(seconds, entry);
                    const int shown = whiteTilesColour(*currentEffect);
                    ASSERT_GT(shown, 150) << "two tiles cross-fading, or one alone";
                    const Holes holes = findHoles(*scene, rgb, 0.0, isBlack);
                    const Holes wrong = findHoles(*scene, rgb, 0.0, [shown](const std::uint8_t* p) {
                        return std::abs(int(p[0]) - shown) > 2 || p[0] != p[1] || p[1] != p[2];
                    });
                    EXPECT_EQ(wrong.count, 0)
                        << scene->symmetries[entry].wedgeCount << " wedges at " << seconds
                        << " s: " << holes.count << " black pixels" << holes.where << ", "
                        << wrong.count - holes.count << " others not " << shown << wrong.where;
                    black += holes.count;
                    others += wrong.count - holes.count;
                }
            }
            // The scene does not delete its pictures' textures; the white one is deleted once.
            for (Picture& picture : currentEffect->pictures) {
                picture.texture = 0;
            }
        }
    }
    glDeleteTextures(1, &white);
    EXPECT_EQ(black, 0) << "black pixels in all the frames";
    EXPECT_EQ(others, 0) << "pixels of another colour in all the frames";
}

}  // namespace
