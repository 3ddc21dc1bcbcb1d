// The texture a decoded picture becomes: its rows as they lay in the pixels, top row at t = 0.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include "imaging/picture.h"
#include "imaging/picture_texture.h"
#include "imaging/stored_blocks.h"
#include "jpeg_fixtures.h"
#include "support/offscreen_gl.h"

namespace {

struct TextureCase {
    int width;       // pixels
    int height;      // rows
    int components;  // 1 or 3
};

void PrintTo(const TextureCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height << "x" << c.components;
}

class PictureTexture : public testing::TestWithParam<TextureCase> {
  protected:
    void SetUp() override { ASSERT_TRUE(createOffscreenGL(gl, 16, 16)); }
    void TearDown() override {
        withdrawOfferedBlocks();
        destroyOffscreenGL(gl);
    }
    OffscreenGL gl{};
};

// Level 0 of the bound texture, rows packed without gaps: alpha for grey pictures.
std::vector<std::uint8_t> readLevelZero(const TextureCase& c) {
    std::vector<std::uint8_t> texels(std::size_t(c.width) * c.height * c.components);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, c.components == 3 ? GL_RGB : GL_ALPHA, GL_UNSIGNED_BYTE,
                  texels.data());
    return texels;
}

TEST_P(PictureTexture, HoldsThePixelsAsDecodedWithTheTopRowAtTZero) {
    const TextureCase& c = GetParam();
    const Bytes jpeg = twoBandJpeg(c.width, c.height, c.components, 235, 20);
    ASSERT_TRUE(offerStoredBlock("JPEG_BANDS", jpeg.data(), std::uint32_t(jpeg.size())));

    Picture decoded{};
    ASSERT_TRUE(decodePicture(decoded, "JPEG_BANDS"));
    const std::size_t stride = std::size_t(c.width) * c.components;
    const std::vector<std::uint8_t> pixels(decoded.pixels, decoded.pixels + stride * c.height);
    ASSERT_TRUE(uploadPictureTexture(decoded));
    EXPECT_EQ(decoded.pixels, nullptr);
    ASSERT_NE(decoded.texture, 0u);

    GLint levelWidth = 0, levelHeight = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &levelWidth);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &levelHeight);
    ASSERT_EQ(levelWidth, c.width);
    ASSERT_EQ(levelHeight, c.height);
    const std::vector<std::uint8_t> texels = readLevelZero(c);
    // Exactly the decoded bytes: a row read with the wrong alignment would shift the rest.
    EXPECT_EQ(texels, pixels);
    // And the first texture row, t = 0, is the bright top of the picture.
    EXPECT_GT(texels.front(), 200);
    EXPECT_LT(texels.back(), 55);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Powers of two, since the mipmap builder rescales any other size; the narrow ones have rows that
// are no multiple of four bytes.
const TextureCase textureCases[] = {
    {16, 16, 1}, {16, 16, 3}, {2, 8, 3}, {2, 16, 1}, {1, 4, 3},
};
INSTANTIATE_TEST_SUITE_P(Shapes, PictureTexture, testing::ValuesIn(textureCases));

TEST(PictureTextureUnpacking, LeavesTheContextsUnpackAlignmentAsItWas) {
    OffscreenGL gl{};
    ASSERT_TRUE(createOffscreenGL(gl, 16, 16));
    const Bytes jpeg = twoBandJpeg(2, 8, 3, 235, 20);
    ASSERT_TRUE(offerStoredBlock("JPEG_ODD", jpeg.data(), std::uint32_t(jpeg.size())));
    Picture picture{};
    EXPECT_TRUE(loadPicture(picture, "JPEG_ODD"));
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
    withdrawOfferedBlocks();
    destroyOffscreenGL(gl);
}

// GLU refuses a picture of no pixels; the texture it leaves would be incomplete, drawn as a
// white square. The upload must say so and leave no texture, so that the tile draws nothing.
TEST(PictureTextureRefused, ReportsTheFailureAndLeavesNoTexture) {
    OffscreenGL gl{};
    ASSERT_TRUE(createOffscreenGL(gl, 16, 16));
    Picture picture{};
    picture.pixels = static_cast<std::uint8_t*>(std::calloc(3, 1));
    picture.bitsPerPixel = 24;
    EXPECT_FALSE(uploadPictureTexture(picture));
    EXPECT_EQ(picture.texture, 0u);
    EXPECT_EQ(picture.pixels, nullptr);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    destroyOffscreenGL(gl);
}

}  // namespace
