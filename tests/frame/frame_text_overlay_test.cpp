// The text I lays over the view: drawn with the Debian font into a box at the view's bottom left,
// over the frame and nowhere else, and the GL state left as it was, so that the next frame is the
// frame it would have been.
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "imaging/text_image.h"
#include "scene/text_overlay.h"

namespace {

int coveredPixels(const TextImage& image) {
    return int(std::count_if(image.alpha.begin(), image.alpha.end(),
                             [](std::uint8_t a) { return a > 128; }));
}

TEST(TextImage, DrawsEachLineWithTheFontLeftAlignedOneUnderAnother) {
    ASSERT_NE(textFontPath(), "") << "no font: scripts/setup installs fonts-dejavu-core";
    TextImage one;
    ASSERT_TRUE(renderTextLines({"Showing cat.jpg"}, 18, one));
    TextImage two;
    ASSERT_TRUE(renderTextLines({"Showing cat.jpg", "Showing cat.jpg"}, 18, two));
    EXPECT_EQ(two.width, one.width);
    EXPECT_GT(two.height, one.height + 15) << "the second line lies under the first";
    EXPECT_GT(coveredPixels(one), 100) << "the letters cover nothing";
    EXPECT_NEAR(coveredPixels(two), 2 * coveredPixels(one), coveredPixels(one) / 10);
    // A larger size is larger, and a name in UTF-8 is drawn letter by letter.
    TextImage large;
    ASSERT_TRUE(renderTextLines({"Showing cat.jpg"}, 36, large));
    EXPECT_GT(large.width, one.width * 3 / 2);
    TextImage accented;
    ASSERT_TRUE(renderTextLines({"caf\xC3\xA9.jpg"}, 18, accented));
    TextImage plain;
    ASSERT_TRUE(renderTextLines({"cafe.jpg"}, 18, plain));
    EXPECT_EQ(accented.width, plain.width) << "é is one letter as wide as e";
    EXPECT_GT(coveredPixels(accented), coveredPixels(plain)) << "without its accent";
}

class TextOverlayFrame : public FrameTest {};

TEST_F(TextOverlayFrame, LiesInItsBoxOverTheFrameAndTheNextFrameIsAsItWouldHaveBeen) {
    const int width = 300;
    const int height = 240;
    makeScene(width, height);
    std::vector<std::uint8_t> plain;
    drawAt(12.0);
    readFrame(width, height, plain);

    TextImage image;
    ASSERT_TRUE(renderTextLines({"Showing cat.jpg", "P snapshot"}, 18, image));
    TextOverlay overlay{};
    ASSERT_TRUE(makeTextOverlay(overlay, image));
    drawAt(12.0);
    drawTextOverlay(overlay, width, height);
    std::vector<std::uint8_t> laid;
    readFrame(width, height, laid);
    // The box stands 16 pixels in from the view's bottom left; readFrame gives rows top first.
    int changedInside = 0;
    int changedOutside = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = (std::size_t(y) * width + x) * 3;
            const bool changed = !std::equal(&plain[at], &plain[at] + 3, &laid[at]);
            const bool inside = x >= 16 && x < 16 + image.width &&
                                y >= height - 16 - image.height && y < height - 16;
            (inside ? changedInside : changedOutside) += changed ? 1 : 0;
        }
    }
    EXPECT_EQ(changedOutside, 0) << "the overlay reached outside its box";
    EXPECT_GT(changedInside, image.width * image.height / 2) << "the box darkens the frame";

    // The same frame again, without the overlay: GL as the scene left it before the overlay.
    drawAt(12.0);
    std::vector<std::uint8_t> again;
    readFrame(width, height, again);
    EXPECT_EQ(again, plain);
    releaseTextOverlay(overlay);
    EXPECT_EQ(overlay.texture, 0u);
}

}  // namespace
