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

const std::uint8_t* payloadOf(const std::uint8_t* data, const JpegMarker& marker) {
    return data + marker.offset + 4;
}

bool startsWith(const std::uint8_t* data, const JpegMarker& marker, const char* text,
                std::size_t count) {
    return marker.length >= count && std::memcmp(payloadOf(data, marker), text, count) == 0;
}

// The stored files themselves: baseline JFIF 1.02, one scan, every component sampled 1 x 1, a
// restart marker after every row of blocks, and metadata segments the decoder steps over.
TEST_P(StoredPicture, IsCodedAsABaselineSingleScanJfifFile) {
    const StoredPictureCase& c = GetParam();
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    ASSERT_TRUE(findStoredBlock(c.name, data, size));
    const Bytes bytes(data, data + size);
    const JpegLayout layout = listMarkers(bytes);
    ASSERT_GE(layout.markers.size(), 3u);
    EXPECT_EQ(layout.markers.front().code, 0xD8);
    EXPECT_EQ(layout.markers.back().code, 0xD9);
    EXPECT_EQ(layout.markers.back().offset, bytes.size() - 2);

    int frames = 0, scans = 0, exif = 0, xmp = 0, profiles = 0;
    for (const JpegMarker& marker : layout.markers) {
        const std::uint8_t* payload = payloadOf(data, marker);
        if (marker.code >= 0xC0 && marker.code <= 0xCF && marker.code != 0xC4 &&
            marker.code != 0xC8 && marker.code != 0xCC) {
            ++frames;
            ASSERT_EQ(marker.code, 0xC0) << "only baseline sequential frames";
            EXPECT_EQ(payload[0], 8) << "sample precision";
            EXPECT_EQ(std::uint32_t(payload[1] << 8 | payload[2]), c.size);
            EXPECT_EQ(std::uint32_t(payload[3] << 8 | payload[4]), c.size);
            ASSERT_EQ(payload[5], c.components);
            for (int i = 0; i < c.components; ++i) {
                EXPECT_EQ(payload[6 + 3 * i + 1], 0x11) << "sampling of component " << i;
            }
        } else if (marker.code == 0xDA) {
            ++scans;
            EXPECT_EQ(payload[0], c.components) << "one scan holds every component";
        } else if (marker.code == 0xDD) {
            EXPECT_EQ(std::uint32_t(payload[0] << 8 | payload[1]), c.size / 8) << "one MCU row";
        } else if (marker.code == 0xE0) {
            ASSERT_TRUE(startsWith(data, marker, "JFIF\0", 5));
            EXPECT_EQ(payload[5], 1);
            EXPECT_EQ(payload[6], 2);
        } else if (marker.code == 0xE1) {
            exif += startsWith(data, marker, "Exif\0\0", 6);
            xmp += startsWith(data, marker, "http://ns.adobe.com/xap/1.0/\0", 29);
        } else if (marker.code == 0xE2) {
            profiles += startsWith(data, marker, "ICC_PROFILE\0", 12);
        }
    }
    EXPECT_EQ(layout.markers[1].code, 0xE0) << "JFIF segment first";
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(layout.restartMarkers, int(c.size / 8) - 1);
    EXPECT_EQ(exif, 1);
    EXPECT_EQ(xmp, 1);
    EXPECT_EQ(profiles, std::string(c.name) == "JPEG_TOLMAREYE" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(FourPictures, StoredPicture, testing::ValuesIn(storedPictureCases),
                         [](const testing::TestParamInfo<StoredPictureCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
