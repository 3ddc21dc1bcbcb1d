// Photographs as textures: the upload gives the texels as prepared, with the texture parameters
// of the stored pictures, and a photo turned by its camera reads back upright.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/mirrored_texels.h"
#include "imaging/photo_file.h"
#include "imaging/photo_square.h"
#include "imaging/photo_texture.h"
#include "imaging/picture_texture.h"
#include "support/offscreen_gl.h"
#include "support/photo_fixtures.h"

namespace {

class PhotoTexture : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(createOffscreenGL(gl, 16, 16)); }
    void TearDown() override { destroyOffscreenGL(gl); }
    OffscreenGL gl{};
};

std::string temporaryFolder() {
    std::string pattern = testing::TempDir() + "photo_texture_XXXXXX";
    const char* made = mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) + "/" : std::string();
}

std::vector<std::uint8_t> readLevel(int level, std::uint32_t side) {
    std::vector<std::uint8_t> texels(std::size_t(side) * side * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// The bound texture's eight levels of a 128-texel photograph, each as the preparation left it.
void expectEveryLevelAsPrepared(const PhotoTexels& texels) {
    for (int level = 0; level <= 7; ++level) {
        std::uint32_t side = 0;
        const std::uint8_t* prepared = texelLevel(texels, level, side);
        const std::vector<std::uint8_t> read = readLevel(level, side);
        ASSERT_EQ(read, std::vector<std::uint8_t>(prepared, prepared + read.size()))
            << "level " << level;
    }
}

struct TextureState {
    GLint wrapS, wrapT, minFilter, magFilter, environment;
};

TextureState boundTextureState() {
    TextureState state{};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &state.wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &state.wrapT);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &state.minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &state.magFilter);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &state.environment);
    return state;
}

TEST_F(PhotoTexture, HoldsEveryPreparedLevelWithTheStoredPicturesParameters) {
    const std::string folder = temporaryFolder();
    ASSERT_TRUE(
        writeFileBytes(folder + "a.jpg", encodePhotoJpeg(gradientPicture(300, 200, 4), {})));
    PhotoTexels texels{};
    std::string reason;
    ASSERT_EQ(preparePhoto(folder + "a.jpg", 128, texels, reason), PhotoOutcome::Made) << reason;

    Picture photo{};
    ASSERT_TRUE(uploadPhotoTexture(texels, photo));
    ASSERT_NE(photo.texture, 0u);
    EXPECT_EQ(photo.width, 128u);  // the zoom base
    EXPECT_EQ(photo.height, 128u);
    EXPECT_EQ(photo.bitsPerPixel, 24);
    EXPECT_EQ(photo.pixels, nullptr);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    ASSERT_EQ(GLuint(bound), photo.texture);
    const TextureState photoState = boundTextureState();
    expectEveryLevelAsPrepared(texels);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);

    Picture stored{};
    ASSERT_TRUE(loadPicture(stored, "JPEG_EYE"));
    const TextureState storedState = boundTextureState();
    EXPECT_EQ(photoState.wrapS, GL_REPEAT);
    EXPECT_EQ(photoState.wrapS, storedState.wrapS);
    EXPECT_EQ(photoState.wrapT, storedState.wrapT);
    EXPECT_EQ(photoState.minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(photoState.minFilter, storedState.minFilter);
    EXPECT_EQ(photoState.magFilter, storedState.magFilter);
    EXPECT_EQ(photoState.environment, GL_MODULATE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    releasePictureTexture(photo);
    EXPECT_EQ(photo.texture, 0u);
}

// Made a piece per frame, the texture ends as the one made at once: every level, every texel.
TEST_F(PhotoTexture, MadeInPiecesEndsWithEveryLevelAsPrepared) {
    PhotoSquare square{std::vector<std::uint8_t>(64 * 64 * 3), 64};
    for (std::size_t i = 0; i < square.pixels.size(); ++i) {
        square.pixels[i] = std::uint8_t(i * 37 % 251);
    }
    PhotoTexels texels{};
    ASSERT_TRUE(makeMirroredTexels(square, texels));
    PhotoUpload upload{};
    ASSERT_TRUE(beginPhotoUpload(upload, texels));
    ASSERT_NE(upload.picture.texture, 0u);
    int frames = 0;
    while (!continuePhotoUpload(upload, 4096) && upload.picture.texture != 0 && frames < 1000) {
        ++frames;
    }
    ASSERT_TRUE(upload.complete);
    // 128 rows of 384 bytes in level 0 alone: the budget spreads them over many frames.
    EXPECT_GT(frames, 12);
    EXPECT_EQ(upload.picture.width, 128u);
    glBindTexture(GL_TEXTURE_2D, upload.picture.texture);
    expectEveryLevelAsPrepared(texels);
    const TextureState state = boundTextureState();
    EXPECT_EQ(state.wrapS, GL_REPEAT);
    EXPECT_EQ(state.wrapT, GL_REPEAT);
    EXPECT_EQ(state.minFilter, GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(state.magFilter, GL_LINEAR);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    releasePictureTexture(upload.picture);
}

// A phone held upright stores its picture turned a quarter anticlockwise and records
// orientation 6. The texture's middle must show the scene as it stood: red sky over green grass
// with a blue post at the left.
TEST_F(PhotoTexture, OfAPhotoTurnedByItsCameraReadsBackUpright) {
    const int width = 120, height = 90;  // as stored: the scene is 90 wide and 120 tall
    RgbaPicture stored{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The scene's top is the stored left side; the scene's left the stored bottom.
            const bool sky = x < width / 2;
            const bool post = y >= height * 3 / 4;
            std::uint8_t* p = stored.at(x, y);
            p[0] = post ? 30 : sky ? 220 : 40;
            p[1] = post ? 40 : sky ? 30 : 200;
            p[2] = post ? 220 : 40;
            p[3] = 255;
        }
    }
    JpegOptions options;
    options.orientation = 6;
    const std::string folder = temporaryFolder();
    ASSERT_TRUE(writeFileBytes(folder + "phone.jpg", encodePhotoJpeg(stored, options)));
    PhotoTexels texels{};
    std::string reason;
    ASSERT_EQ(preparePhoto(folder + "phone.jpg", 128, texels, reason), PhotoOutcome::Made)
        << reason;
    Picture photo{};
    ASSERT_TRUE(uploadPhotoTexture(texels, photo));
    const std::vector<std::uint8_t> read = readLevel(0, 128);
    // The upright square is texels 32 to 95; row 0 of the texture is its top.
    auto at = [&](int x, int y) { return &read[(std::size_t(y + 32) * 128 + (x + 32)) * 3]; };
    const std::uint8_t* sky = at(40, 8);
    EXPECT_GT(sky[0], 180);
    EXPECT_LT(sky[1], 80);
    const std::uint8_t* grass = at(40, 56);
    EXPECT_GT(grass[1], 160);
    EXPECT_LT(grass[0], 80);
    const std::uint8_t* post = at(4, 32);
    EXPECT_GT(post[2], 180);
    const std::uint8_t* right = at(60, 32);
    EXPECT_LT(right[2], 80);
    releasePictureTexture(photo);
}

TEST_F(PhotoTexture, OfNoTexelsFailsAndLeavesNoTexture) {
    PhotoTexels nothing{};
    Picture photo{};
    EXPECT_FALSE(uploadPhotoTexture(nothing, photo));
    EXPECT_EQ(photo.texture, 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Errors raised before the upload are not the upload's.
TEST_F(PhotoTexture, AStaleGLErrorDoesNotFailAGoodUpload) {
    glEnable(GL_NONE);  // raises GL_INVALID_ENUM
    PhotoTexels texels{};
    texels.side = 2;
    texels.bytes.assign(photoTexelBytes(2), 128);
    Picture photo{};
    EXPECT_TRUE(uploadPhotoTexture(texels, photo));
    EXPECT_NE(photo.texture, 0u);
}

}  // namespace
