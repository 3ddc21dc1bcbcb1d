// The stored pictures decoded ahead on a thread of their own: each taken once, with the pixels a
// decode of its own gives, in any order; what was not started, was taken already or failed is
// left to the caller; and loadPicture takes the decoded pixels instead of decoding again.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/picture.h"
#include "imaging/picture_prefetch.h"
#include "imaging/stored_blocks.h"
#include "jpeg_fixtures.h"
#include "support/offscreen_gl.h"

namespace {

const char* const storedNames[] = {"JPEG_EYE", "JPEG_TOLMARREL", "JPEG_TOLMAREYE",
                                   "JPEG_TOLMARBALL"};

class PicturePrefetch : public testing::Test {
  protected:
    void TearDown() override {
        finishDecodingPictures();
        withdrawOfferedBlocks();
    }
};

// The picture's own decode, as loadPicture made it before anything was decoded ahead.
struct DirectDecode {
    Picture picture = {};
    ~DirectDecode() { std::free(picture.pixels); }
};

std::size_t pixelBytes(const Picture& picture) {
    return std::size_t(picture.width) * picture.height * std::size_t(picture.bitsPerPixel / 8);
}

// Each of the four, taken in an order other than the decode's, is what its own decode gives.
TEST_F(PicturePrefetch, GivesEachStoredPictureAsItsOwnDecodeDoesInAnyOrder) {
    startDecodingPictures(storedNames, 4);
    for (int i : {3, 0, 2, 1}) {
        SCOPED_TRACE(storedNames[i]);
        DirectDecode direct;
        ASSERT_TRUE(decodePicture(direct.picture, storedNames[i]));
        Picture taken = {};
        ASSERT_TRUE(takeDecodedPicture(taken, storedNames[i]));
        EXPECT_EQ(taken.width, direct.picture.width);
        EXPECT_EQ(taken.height, direct.picture.height);
        EXPECT_EQ(taken.bitsPerPixel, direct.picture.bitsPerPixel);
        EXPECT_EQ(taken.texture, 0u);
        ASSERT_NE(taken.pixels, nullptr);
        EXPECT_EQ(std::memcmp(taken.pixels, direct.picture.pixels, pixelBytes(direct.picture)), 0);
        std::free(taken.pixels);
    }
}

struct RefusedTake {
    const char* case_;
    const char* started[2];  // what is decoded ahead
    int takenBefore;         // how many times the name was taken before
    const char* name;        // what is asked for
};

class PicturePrefetchRefuses : public PicturePrefetch,
                               public testing::WithParamInterface<RefusedTake> {};

// Every refusal leaves the record as it was, for the caller's own decode.
TEST_P(PicturePrefetchRefuses, LeavesTheRecordUntouched) {
    const RefusedTake& c = GetParam();
    startDecodingPictures(c.started, 2);
    for (int i = 0; i < c.takenBefore; ++i) {
        Picture first = {};
        ASSERT_TRUE(takeDecodedPicture(first, c.name));
        std::free(first.pixels);
    }
    Picture picture = {};
    picture.width = 7;
    EXPECT_FALSE(takeDecodedPicture(picture, c.name));
    EXPECT_EQ(picture.width, 7u);
    EXPECT_EQ(picture.pixels, nullptr);
    // The other one is still there to be taken.
    Picture other = {};
    EXPECT_TRUE(takeDecodedPicture(other, "JPEG_EYE"));
    std::free(other.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PicturePrefetchRefuses,
    testing::Values(RefusedTake{"NotStarted", {"JPEG_EYE", "JPEG_TOLMARREL"}, 0, "JPEG_TOLMARBALL"},
                    RefusedTake{
                        "TakenAlready", {"JPEG_EYE", "JPEG_TOLMARREL"}, 1, "JPEG_TOLMARREL"},
                    RefusedTake{"DecodeFailed", {"JPEG_EYE", "JPEG_NOWHERE"}, 0, "JPEG_NOWHERE"}),
    [](const testing::TestParamInfo<RefusedTake>& info) { return std::string(info.param.case_); });

// Nothing taken: a new start and the end free the pixels left (the sanitizer pass sees a leak).
TEST_F(PicturePrefetch, FreesWhatIsNotTakenWhenStartedAgainOrEnded) {
    startDecodingPictures(storedNames, 4);
    startDecodingPictures(storedNames, 2);
    Picture picture = {};
    ASSERT_TRUE(takeDecodedPicture(picture, "JPEG_TOLMARREL"));
    std::free(picture.pixels);
    EXPECT_FALSE(takeDecodedPicture(picture, "JPEG_TOLMAREYE")) << "the first start's is kept";
    finishDecodingPictures();
    EXPECT_FALSE(takeDecodedPicture(picture, "JPEG_EYE")) << "kept past the end";
}

// loadPicture uploads the pixels decoded ahead: the block withdrawn after its decode, which a
// decode of its own now fails on, still gives the texture.
TEST_F(PicturePrefetch, LoadPictureTakesThePixelsDecodedAhead) {
    OffscreenGL gl{};
    ASSERT_TRUE(createOffscreenGL(gl, 16, 16));
    const Bytes jpeg = twoBandJpeg(16, 8, 3, 235, 20);
    ASSERT_TRUE(offerStoredBlock("JPEG_AHEAD", jpeg.data(), std::uint32_t(jpeg.size())));
    const char* const names[] = {"JPEG_AHEAD", "JPEG_EYE"};
    startDecodingPictures(names, 2);
    // The second is decoded after the first, so once it is taken the first's decode has ended.
    Picture second = {};
    ASSERT_TRUE(takeDecodedPicture(second, "JPEG_EYE"));
    std::free(second.pixels);
    withdrawOfferedBlocks();
    Picture direct = {};
    EXPECT_FALSE(decodePicture(direct, "JPEG_AHEAD")) << "the block is still offered";
    Picture picture = {};
    EXPECT_TRUE(loadPicture(picture, "JPEG_AHEAD"));
    EXPECT_NE(picture.texture, 0u);
    EXPECT_EQ(picture.width, 16u);
    EXPECT_EQ(picture.height, 8u);
    EXPECT_EQ(picture.pixels, nullptr);
    GLuint name = picture.texture;
    glDeleteTextures(1, &name);
    destroyOffscreenGL(gl);
}

}  // namespace
