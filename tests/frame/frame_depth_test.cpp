// The frame leaves the depth test off: everything in it lies in the plane z = 0, so the test
// would pass every fragment, and the frames with it and without it are the same to the pixel. So
// the program's windows have no depth buffer, and the frame drawn there is the same as well.
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "frame_fixture.h"
#include "support/depth_tested_effect.h"
#include "support/frame_capture.h"

namespace {

constexpr int width = 192;   // view, pixels
constexpr int height = 144;  // pixels

using DepthTest = FrameTest;

TEST_F(DepthTest, TheFrameKeepsTheDepthTestOff) {
    makeScene(width, height);
    drawAt(12.0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(DepthTest, WithTheDepthTestOnNoPixelChanges) {
    for (bool onePass : {false, true}) {
        for (double seconds : {12.0, 47.5, 101.0}) {
            for (int symmetry : {0, 3, 6}) {
                for (bool mirrors : {true, false}) {
                    SCOPED_TRACE(std::string(onePass ? "one pass" : "tile by tile") + " at " +
                                 std::to_string(seconds) + " s, entry " + std::to_string(symmetry) +
                                 (mirrors ? ", mirrored" : ""));
                    std::vector<std::uint8_t> frames[2];
                    for (int depth = 0; depth < 2; ++depth) {
                        useManualClock();
                        makeScene(width, height);
                        if (depth == 1) {
                            scene->effect = std::make_unique<DepthTestedEffect>(scene.get());
                            scene->effect->init();
                        }
                        frames[depth] = frameAt(seconds, symmetry, mirrors, onePass);
                    }
                    EXPECT_TRUE(frames[0] == frames[1]);
                }
            }
        }
    }
}

// Makes its own contexts, one with a depth buffer and one without, as the program's windows are
// made.
class FramebufferDepthTest : public FrameTest {
  protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
};

TEST_F(FramebufferDepthTest, AFramebufferWithoutADepthBufferShowsTheSameFrame) {
    using Case = std::tuple<bool, double, int, bool>;  // one pass, seconds, symmetry, mirrors
    std::map<Case, std::vector<std::uint8_t>> frames[2];
    for (int withDepth = 0; withDepth < 2; ++withDepth) {
        ASSERT_TRUE(createOffscreenGL(gl, contextSide, contextSide, withDepth == 1 ? 24 : 0));
        GLint depthBits = -1;
        glGetIntegerv(GL_DEPTH_BITS, &depthBits);
        EXPECT_EQ(depthBits > 0, withDepth == 1);
        for (bool onePass : {false, true}) {
            for (double seconds : {12.0, 47.5, 101.0}) {
                for (int symmetry : {0, 6}) {
                    for (bool mirrors : {true, false}) {
                        useManualClock();
                        makeScene(width, height);
                        frames[withDepth][{onePass, seconds, symmetry, mirrors}] =
                            frameAt(seconds, symmetry, mirrors, onePass);
                    }
                }
            }
        }
        scene.reset();
        destroyOffscreenGL(gl);
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    for (const auto& [key, frame] : frames[0]) {
        const auto& [onePass, seconds, symmetry, mirrors] = key;
        SCOPED_TRACE(std::string(onePass ? "one pass" : "tile by tile") + " at " +
                     std::to_string(seconds) + " s, entry " + std::to_string(symmetry) +
                     (mirrors ? ", mirrored" : ""));
        const std::vector<std::uint8_t>& other = frames[1][key];
        ASSERT_EQ(frame.size(), other.size());
        int largest = 0;
        std::size_t differing = 0;
        for (std::size_t k = 0; k < frame.size(); ++k) {
            const int difference = std::abs(int(frame[k]) - int(other[k]));
            largest = std::max(largest, difference);
            differing += difference != 0 ? 1 : 0;
        }
        // Without a depth buffer llvmpipe rasterizes the copies unclipped, inside a guard band, and
        // rounds a few channels of the picture the other way; nothing else may change.
        EXPECT_LE(largest, 1);
        EXPECT_LT(double(differing), 0.002 * double(frame.size()));
    }
}

}  // namespace
