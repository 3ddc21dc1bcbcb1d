// Drawing at a reduced size: the choice of the scale, and the reduced frame stretched over the
// whole view, looking as the frame drawn whole does.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "scene/render_scale.h"
#include "support/frame_capture.h"
#include "support/rgb_image.h"

namespace {

TEST(RenderScaleChoiceTest, OnlyASoftwareRendererDrawsABigViewSmaller) {
    const struct {
        float requested;  // 0: automatic
        bool software;
        int width;
        int height;
        float scale;
    } cases[] = {
        {0.0f, true, 1024, 768, 1.0f},
        {0.0f, true, 1000, 1000, 1.0f},
        {0.0f, true, 1000, 1001, float(std::sqrt(3.5e5 / (1000.0 * 1001.0)))},
        {0.0f, true, 1920, 1080, float(std::sqrt(3.5e5 / (1920.0 * 1080.0)))},
        {0.0f, true, 3840, 2160, float(std::sqrt(3.5e5 / (3840.0 * 2160.0)))},
        {0.0f, true, 7680, 4320, 0.2f},
        {0.0f, true, 0, 0, 1.0f},
        {0.0f, false, 3840, 2160, 1.0f},
        {0.5f, false, 640, 480, 0.5f},
        {0.5f, true, 3840, 2160, 0.5f},
        {1.0f, true, 3840, 2160, 1.0f},
        {0.25f, true, 632, 576, 0.25f},
        {0.1f, true, 632, 576, 0.25f},
        {2.0f, false, 632, 576, 1.0f},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(chooseRenderScale(c.requested, c.software, c.width, c.height), c.scale)
            << c.requested << (c.software ? " software " : " gpu ") << c.width << " x " << c.height;
    }
}

// Drawn whole, the wedge drawn once costs less than the one pass drawn whole at every size of the
// program's views; above the view budget it costs more than the reduced frame, stretch and all, so
// the automatic choice stays the reduced frame there and never costs more than today's.
TEST(RenderScaleChoiceTest, TheWedgeDrawnOnceCostsLessThanTheOnePassButMoreThanAReducedFrame) {
    for (int width = 320; width <= 7680; width += 160) {
        for (int height : {width * 9 / 16, width * 3 / 4, width, width * 4 / 3}) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            EXPECT_LT(wedgeOnceCost(width, height), onePassCost(width, height, 1.0f));
            const float chosen = chooseRenderScale(0.0f, true, width, height);
            if (chosen < 1.0f) {
                EXPECT_GT(wedgeOnceCost(width, height), onePassCost(width, height, chosen));
            }
        }
    }
}

TEST(RenderScaleChoiceTest, MesasSoftwareRasterizersAreKnownByName) {
    EXPECT_TRUE(isSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_TRUE(isSoftwareRenderer("softpipe"));
    EXPECT_FALSE(isSoftwareRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
    EXPECT_FALSE(isSoftwareRenderer("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)"));
    EXPECT_FALSE(isSoftwareRenderer(""));
    EXPECT_FALSE(isSoftwareRenderer(nullptr));
}

class RenderScaleTest : public FrameTest {
  protected:
    static constexpr int width = 256;   // view, pixels
    static constexpr int height = 192;  // pixels

    // The frame at that scene time and scale, over a back buffer cleared to grey first, so
    // that any part of the view the frame leaves undrawn shows.
    std::vector<std::uint8_t> frameAt(double seconds, float scale) {
        scene->setRenderScale(scale);
        lastSymmetrySwitch = float(seconds);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        drawAt(seconds);
        std::vector<std::uint8_t> rgb;
        readFrame(width, height, rgb);
        return rgb;
    }
};

TEST_F(RenderScaleTest, TheSoftwareRendererHereDrawsAFullHdViewSmaller) {
    makeScene(64, 64);
    EXPECT_TRUE(scene->softwareRenderer) << "the tests run on Mesa's llvmpipe";
    EXPECT_EQ(scene->renderScale, 1.0f);
    scene->resize(1920, 1080);
    EXPECT_NEAR(scene->renderScale, 0.411, 0.001);
    scene->setRenderScale(1.0f);
    EXPECT_EQ(scene->renderScale, 1.0f);
    scene->setRenderScale(0.0f);
    scene->resize(640, 480);
    EXPECT_EQ(scene->renderScale, 1.0f);
}

// Smoothed, the reduced frame shows the whole frame's pattern in every quarter of the view; sharp,
// it has lost the finest detail, so it was drawn smaller.
TEST_F(RenderScaleTest, AReducedFrameCoversTheViewAndLooksAsTheWholeOne) {
    for (float scale : {0.25f, 0.5f, 0.75f}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        useManualClock();
        makeScene(width, height);
        scene->selectSymmetry(3, false);
        for (double seconds : {20.0, 50.0}) {
            SCOPED_TRACE("at " + std::to_string(seconds) + " s");
            const std::vector<std::uint8_t> whole = frameAt(seconds, 1.0f);
            const std::vector<std::uint8_t> reduced = frameAt(seconds, scale);
            const Ring everywhere = {0.0, 360.0, 0.0};
            const RgbImage a = smoothedFrame(whole, width, height, 3);
            const RgbImage b = smoothedFrame(reduced, width, height, 3);
            for (int quarter = 0; quarter < 4; ++quarter) {
                const double from = 90.0 * quarter;
                EXPECT_NEAR(meanBrightness(b, everywhere, from, from + 90.0),
                            meanBrightness(a, everywhere, from, from + 90.0), 3.0)
                    << "quarter from " << from << " degrees";
                EXPECT_LT(sectorDifference(a, b, everywhere, from, from + 90.0), 8.0)
                    << "quarter from " << from << " degrees";
            }
            const RgbImage sharpWhole = smoothedFrame(whole, width, height, 0);
            const RgbImage sharpReduced = smoothedFrame(reduced, width, height, 0);
            EXPECT_GT(sectorDifference(sharpWhole, sharpReduced, everywhere, 0.0, 360.0), 0.5);
        }
    }
}

// The two stretched views, the program's and the fixed-function texture stage's, side by side.
struct StretchComparison {
    int largest;    // largest difference of a channel
    double mean;    // mean difference of a channel
    double bright;  // mean channel of the program's view, to show a picture was stretched
};

class StretchProgramTest : public RenderScaleTest {
  protected:
    // Calls check at scales that put the texels on and between the pixels, at two scene times,
    // in one scene with 16 copies held.
    void atEveryScale(const std::function<void(double seconds, float scale)>& check) {
        useManualClock();
        makeScene(width, height);
        scene->selectSymmetry(3, false);
        for (float scale : {0.3f, 0.5f, 0.75f}) {
            for (double seconds : {20.0, 50.0}) {
                SCOPED_TRACE("scale " + std::to_string(scale) + " at " + std::to_string(seconds) +
                             " s");
                check(seconds, scale);
            }
        }
    }

    StretchComparison compareStretches(double seconds, float scale) {
        const std::vector<std::uint8_t> programmed = frameAt(seconds, scale);
        EXPECT_NE(scene->scaledView.program, 0u) << "llvmpipe has GLSL";
        scene->scaledView.withoutProgram = true;
        const std::vector<std::uint8_t> fixed = frameAt(seconds, scale);
        scene->scaledView.withoutProgram = false;
        StretchComparison comparison = {};
        double sum = 0.0;
        double channels = 0.0;
        for (std::size_t k = 0; k < fixed.size() && k < programmed.size(); ++k) {
            const int difference = std::abs(int(programmed[k]) - int(fixed[k]));
            comparison.largest = std::max(comparison.largest, difference);
            sum += difference;
            channels += programmed[k];
        }
        EXPECT_EQ(programmed.size(), fixed.size());
        comparison.mean = sum / double(fixed.size());
        comparison.bright = channels / double(fixed.size());
        return comparison;
    }

    // The program's stretched view against the texture stage's at every scale: no channel further
    // apart than largest, and the mean below mean.
    void expectStretchesAgree(int largest, double mean) {
        atEveryScale([&](double seconds, float scale) {
            const StretchComparison comparison = compareStretches(seconds, scale);
            EXPECT_GT(comparison.bright, 10.0) << "a frame with a picture in it";
            EXPECT_LE(comparison.largest, largest);
            EXPECT_LT(comparison.mean, mean);
        });
    }
};

// Where the framebuffer has a depth buffer llvmpipe runs the program on its general path, as it
// runs the texture stage: the two stretched views agree to the rounding of a channel, at scales
// that put the texels on and between the pixels.
TEST_F(StretchProgramTest, TheStretchProgramDrawsWhatTheTextureStageDraws) {
    expectStretchesAgree(1, 0.05);
}

// As the program's windows are: no depth buffer. There llvmpipe stretches through the program on
// its 8-bit path, which filters in fixed point and rounds down: a channel comes out about one
// below the general path's on average and never more than three, and a texel's place as there.
class StretchWithoutDepthTest : public StretchProgramTest {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(createOffscreenGL(gl, contextSide, contextSide, 0));
    }
};

TEST_F(StretchWithoutDepthTest, TheFastStretchDrawsWhatTheTextureStageDraws) {
    expectStretchesAgree(3, 1.0);
}

// Drawn into the texture through a framebuffer object, the frame needs no copy out of the back
// buffer's corner, and the view is the same.
TEST_F(StretchWithoutDepthTest, DrawingIntoTheTextureShowsWhatTheCopiedCornerShows) {
    atEveryScale([this](double seconds, float scale) {
        const std::vector<std::uint8_t> drawnIntoTexture = frameAt(seconds, scale);
        ASSERT_NE(scene->scaledView.framebuffer, 0u) << "llvmpipe has framebuffer objects";
        scene->scaledView.withoutFramebuffer = true;
        const std::vector<std::uint8_t> copied = frameAt(seconds, scale);
        scene->scaledView.withoutFramebuffer = false;
        ASSERT_EQ(drawnIntoTexture.size(), copied.size());
        int largest = 0;
        std::size_t differing = 0;
        double channels = 0.0;
        for (std::size_t k = 0; k < copied.size(); ++k) {
            const int difference = std::abs(int(drawnIntoTexture[k]) - int(copied[k]));
            largest = std::max(largest, difference);
            differing += difference != 0 ? 1 : 0;
            channels += copied[k];
        }
        // llvmpipe clips the copies against a framebuffer of the frame's own size a little
        // differently from one of the view's: a few channels round the other way.
        EXPECT_LE(largest, 1);
        EXPECT_LT(double(differing), 0.002 * double(copied.size()));
        EXPECT_GT(channels / double(copied.size()), 10.0) << "a frame with a picture in it";
    });
}

}  // namespace
