// The four pictures stored in the program: how they are coded, and the textures they become.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "imaging/picture.h"
#include "imaging/stored_blocks.h"
#include "jpeg_fixtures.h"
#include "support/offscreen_gl.h"

namespace {

struct StoredPictureCase {
    const char* name;
    std::uint32_t size;   // width and height, pixels
    int components;       // 3 for colour, 1 for grey
    GLint textureFormat;  // what the texture holds
};

const StoredPictureCase storedPictureCases[] = {
    {"JPEG_EYE", 512, 3, GL_RGB},
    {"JPEG_TOLMARREL", 1024, 1, GL_ALPHA},
    {"JPEG_TOLMAREYE", 512, 1, GL_ALPHA},
    {"JPEG_TOLMARBALL", 512, 1, GL_ALPHA},
};

void PrintTo(const StoredPictureCase& c, std::ostream* out) {
    *out << c.name;
}

class StoredPicture : public testing::TestWithParam<StoredPictureCase> {
protected:
    void SetUp() override { ASSERT_TRUE(createOffscreenGL(gl, 64, 64)); }
    void TearDown() override { destroyOffscreenGL(gl); }
    OffscreenGL gl{};
};

GLint textureInt(GLenum parameter) {
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

GLint levelInt(GLint level, GLenum parameter) {
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, parameter, &value);
    return value;
}

TEST_P(StoredPicture, BecomesARepeatingMipmappedTextureOfItsSizeAndFormat) {
    const StoredPictureCase& c = GetParam();
    // Another texture unit mode beforehand shows the load sets it, not the default.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    Picture picture{};
    ASSERT_TRUE(loadPicture(picture, c.name));

    EXPECT_EQ(picture.width, c.size);
    EXPECT_EQ(picture.height, c.size);
    EXPECT_EQ(picture.bitsPerPixel, 8 * c.components);
    EXPECT_EQ(picture.pixels, nullptr);
    ASSERT_NE(picture.texture, 0u);

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), picture.texture);
    EXPECT_EQ(textureInt(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(textureInt(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(textureInt(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(textureInt(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    GLfloat mode = 0;
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    EXPECT_EQ(GLint(mode), GL_MODULATE);

    EXPECT_EQ(levelInt(0, GL_TEXTURE_INTERNAL_FORMAT), c.textureFormat);
    EXPECT_EQ(levelInt(0, GL_TEXTURE_WIDTH), GLint(c.size));
    EXPECT_EQ(levelInt(0, GL_TEXTURE_HEIGHT), GLint(c.size));
    // Every smaller level down to one texel is there, or trilinear filtering would sample nothing.
    GLint level = 0;
    for (GLint side = GLint(c.size); side > 1; side /= 2) {
        ++level;
    }
    EXPECT_EQ(levelInt(level, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(levelInt(level, GL_TEXTURE_HEIGHT), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(FourPictures, StoredPicture, testing::ValuesIn(storedPictureCases),
                         [](const testing::TestParamInfo<StoredPictureCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
