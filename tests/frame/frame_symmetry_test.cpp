// What the viewer sees: frames of the real scene, with its pictures, are mirror-symmetric across
// every wedge edge and unchanged by a turn of two wedges, and the wedge shows the pictures.
#include <cmath>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "frame_image.h"
#include "frame_renderer.h"

namespace {

class FrameSymmetryTest : public FrameTest {};

constexpr double seamPixels = 1.5;     // rasterisation may leave the copies' shared edges uneven
constexpr double innerRadius = 4.0;    // pixels; every seam meets at the centre
constexpr double symmetricMost = 3.0;  // mean difference, of 255, allowed for a symmetric frame

TEST_F(FrameSymmetryTest, EveryEntryIsMirroredAcrossEachWedgeEdgeAndRepeatsEveryTwoWedges) {
    struct View {
        int width;
        int height;
    };
    const View views[] = {{200, 200}, {240, 180}};
    // One time in each quarter of the tiles' cycle, so that every picture is seen.
    const double times[] = {7.0, 41.5, 76.0, 103.25};
    std::vector<std::uint8_t> rgb;
    for (int entry = 0; entry < symmetryCount; ++entry) {
        const double wedge = 360.0 / (10 + 2 * entry);
        for (double seconds : times) {
            const View& view = views[(entry + int(seconds)) % 2];
            SCOPED_TRACE("entry " + std::to_string(entry) + " at " + std::to_string(seconds) +
                         " s, " + std::to_string(view.width) + " x " +
                         std::to_string(view.height));
            renderFrame({view.width, view.height, float(seconds), entry, true}, rgb);
            FrameImage image = {&rgb, view.width, view.height};
            Ring ring = {innerRadius, wedge, seamPixels};

            // Off-axis measures of the same frame: what an asymmetric picture would give.
            double offAxis = mirrorDifference(image, ring, 270.0 + 0.37 * wedge);
            double offTurn = turnDifference(image, ring, 0.5 * wedge);
            EXPECT_GT(offAxis, 4 * symmetricMost);
            EXPECT_GT(offTurn, 4 * symmetricMost);
            for (int k = 0; k < 10 + 2 * entry; ++k) {
                EXPECT_LT(mirrorDifference(image, ring, 270.0 + k * wedge), symmetricMost)
                    << "mirror across edge " << k;
            }
            EXPECT_LT(turnDifference(image, ring, 2 * wedge), symmetricMost);
            EXPECT_LT(turnDifference(image, ring, -2 * wedge), symmetricMost);

            // The wedge itself, straight down and to the lower right, shows the pictures.
            EXPECT_GT(meanBrightness(image, ring, 270.0, 270.0 + wedge), 20.0);
        }
    }
}

}  // namespace
