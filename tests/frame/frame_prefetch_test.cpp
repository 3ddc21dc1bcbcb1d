// The stored pictures decoded ahead on their own thread (imaging/picture_prefetch.h) give the
// frames that pictures decoded by the scene itself give: the same bytes, at the start, later in
// the tiles' cycles and after a picture's tile has begun again, in held symmetries and in a glide
// of the table's ends, with and without the mirrored copies.
#include <string>
#include <vector>

#include "effects/photo_zoom_effect.h"
#include "frame_fixture.h"
#include "imaging/picture_prefetch.h"
#include "support/frame_renderer.h"

namespace {

class FramePrefetchTest : public FrameTest {
  protected:
    void TearDown() override { finishDecodingPictures(); }
};

struct PrefetchShot {
    float time;
    int symmetryIndex;
    bool mirrors;
};

TEST_F(FramePrefetchTest, PicturesDecodedAheadDrawTheFramesOfPicturesDecodedByTheScene) {
    const PrefetchShot shots[] = {{0.0f, 0, true},    {0.0f, 6, true},  {0.0f, 3, false},
                                  {17.5f, 2, true},   {45.0f, 5, true}, {61.0f, 1, true},
                                  {130.0f, 4, false}, {250.0f, 6, true}};
    for (const PrefetchShot& shot : shots) {
        SCOPED_TRACE("at " + std::to_string(shot.time) + " s, symmetry " +
                     std::to_string(shot.symmetryIndex) + (shot.mirrors ? "" : ", no mirrors"));
        const FrameShot frame = {256, 192, shot.time, shot.symmetryIndex, shot.mirrors};
        std::vector<std::uint8_t> direct;
        renderFrame(frame, direct);
        startDecodingStoredPictures();
        std::vector<std::uint8_t> ahead;
        renderFrame(frame, ahead);
        // The scene took all four: nothing is left for another.
        finishDecodingPictures();
        ASSERT_EQ(ahead.size(), direct.size());
        EXPECT_TRUE(ahead == direct) << "the frame differs";
        // A frame that shows nothing would pass the same way.
        std::size_t lit = 0;
        for (std::uint8_t value : direct) {
            lit += value > 16 ? 1 : 0;
        }
        EXPECT_GT(lit, direct.size() / 20) << "the frame is nearly black";
    }
}

// The pictures are taken from the decode, not decoded again: none is left once a scene is built.
TEST_F(FramePrefetchTest, TheSceneTakesEveryPictureDecodedAhead) {
    startDecodingStoredPictures();
    std::vector<std::uint8_t> rgb;
    renderFrame({64, 64, 1.0f, 0, true}, rgb);
    for (const char* name : {"JPEG_EYE", "JPEG_TOLMARREL", "JPEG_TOLMAREYE", "JPEG_TOLMARBALL"}) {
        Picture picture = {};
        EXPECT_FALSE(takeDecodedPicture(picture, name)) << name << " was left untaken";
    }
}

}  // namespace
