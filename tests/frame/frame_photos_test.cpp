// The tiles move on through the user's photographs: tile k starts with photograph k of the
// shuffled list, and each restart of a tile's cycle brings the next photograph into that tile.
#include <GL/gl.h>
#include <png.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "frame_fixture.h"
#include "imaging/photo_paths.h"
#include "imaging/photo_supply.h"
#include "imaging/photo_texture.h"
#include "support/photo_fixtures.h"

namespace {

class FramePhotos : public FrameTest {
  protected:
    void makeScene(int width, int height) {
        scene.reset();
        scene = std::make_unique<Scene>(width, height, createEffect, supply.get());
    }
    void TearDown() override {
        FrameTest::TearDown();
        supply.reset();
    }
    // The photograph a tile's texture shows, by the red level of its middle texel.
    int shownBy(int tile) {
        const Picture& picture = currentEffect->pictures[currentEffect->tiles[tile].pictureIndex];
        if (picture.texture == 0) {
            return -1;
        }
        std::vector<std::uint8_t> texels(std::size_t(picture.width) * picture.height * 3);
        glBindTexture(GL_TEXTURE_2D, picture.texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        return texels[(std::size_t(picture.height / 2) * picture.width + picture.width / 2) * 3];
    }
    // Frames at one scene time until the next photograph's texture is complete, as the 30 s
    // between restarts give the worker and the upload in a run.
    void waitForNextPhoto(double time) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!currentEffect->incoming.complete && std::chrono::steady_clock::now() < deadline) {
            drawAt(time);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(currentEffect->incoming.complete);
    }
    // Frames at one scene time until the next photograph's texture is begun.
    bool waitForIncomingTexture(double time) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (currentEffect->incoming.picture.texture == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            drawAt(time);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return currentEffect->incoming.picture.texture != 0;
    }
    std::unique_ptr<PhotoSupply> supply;
};

std::string temporaryFolder() {
    std::string pattern = testing::TempDir() + "frame_photos_XXXXXX";
    const char* made = mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : std::string();
}

// Eight flat photographs, the red level of the i-th 20 + 25 i.
std::string eightPhotos() {
    const std::string folder = temporaryFolder();
    for (int i = 0; i < 8 && !folder.empty(); ++i) {
        const Rgba flat{std::uint8_t(20 + 25 * i), 90, 90, 255};
        writeFileBytes(folder + "/photo" + std::to_string(i) + ".png",
                       encodePhotoPng(quarteredPicture(48, 36, {flat, flat, flat, flat}),
                                      {PNG_COLOR_TYPE_RGB, 8}));
    }
    return folder;
}

// F1 makes a new scene for the new window while the old one may be halfway through making the
// next texture: the new scene starts with the next four photographs of the same order.
TEST_F(FramePhotos, ANewSceneGoesOnWithTheNextPhotographsWhateverTheOldOneWasDoing) {
    const std::string folder = eightPhotos();
    ASSERT_FALSE(folder.empty());
    supply = std::make_unique<PhotoSupply>(findPhotoFiles({folder}));
    supply->start(largestPhotoTextureSide());
    setManualClock(0.0);
    makeScene(64, 64);
    // Photographs 0 to 3 shown, and 4 being made into the next texture, not yet complete.
    ASSERT_TRUE(waitForIncomingTexture(0.1));
    ASSERT_FALSE(currentEffect->incoming.complete);
    setManualClock(1.0);
    makeScene(64, 64);  // the old scene goes first, and photograph 4 with it
    const std::vector<std::string>& order = supply->order();
    for (int tile = 0; tile < 4; ++tile) {
        const std::string& path = order[std::size_t(5 + tile) % order.size()];
        EXPECT_EQ(shownBy(tile), 20 + 25 * (path[path.size() - 5] - '0')) << "tile " << tile;
    }
}

// N: the tile that would take the next photograph takes it at once, nearly whole in its fade,
// with its texture made in one go; the tiles stay a quarter cycle apart and the scene's time
// stays where it is. Asked again, the next tile takes the next photograph.
TEST_F(FramePhotos, TheNextPictureComesAtOnceIntoTheTileThatWouldTakeIt) {
    const std::string folder = eightPhotos();
    ASSERT_FALSE(folder.empty());
    supply = std::make_unique<PhotoSupply>(findPhotoFiles({folder}));
    supply->start(largestPhotoTextureSide());
    setManualClock(0.0);
    makeScene(64, 64);
    const std::vector<std::string> order = supply->order();
    auto nameAt = [&](std::size_t k) {
        const std::string& path = order[k % order.size()];
        return 20 + 25 * (path[path.size() - 5] - '0');
    };
    // Tile 3 starts a quarter cycle from its end: it would take photograph 4, then tile 2 the 5th.
    for (int asked = 0; asked < 2; ++asked) {
        const int tile = 3 - asked;
        SCOPED_TRACE(asked);
        ASSERT_TRUE(waitForIncomingTexture(0.1)) << "no next photograph";
        scene->effect->showNextPicture();
        drawAt(0.1);
        EXPECT_EQ(scene->time, float(100 * double(0.001f))) << "the scene's time moved";
        EXPECT_EQ(shownBy(tile), nameAt(std::size_t(4 + asked)));
        EXPECT_NEAR(currentEffect->tiles[tile].phase, nextPicturePhase, 1e-4);
        EXPECT_NEAR(currentEffect->tiles[tile].alpha, 4.0 * nextPicturePhase, 1e-3);
        for (int other = 0; other < 4; ++other) {
            const double apart = std::fmod(double(currentEffect->tiles[tile].phase) -
                                               double(currentEffect->tiles[other].phase) + 1.0,
                                           1.0);
            EXPECT_NEAR(apart, 0.25 * ((other - tile + 4) % 4 == 0 ? 0 : (tile - other + 4) % 4),
                        1e-4)
                << "tile " << other;
        }
    }
}

TEST_F(FramePhotos, WithEightPhotosEachRestartBringsTheNextOneIntoItsTile) {
    const std::string folder = eightPhotos();
    ASSERT_FALSE(folder.empty());
    supply = std::make_unique<PhotoSupply>(findPhotoFiles({folder}));
    supply->start(largestPhotoTextureSide());
    setManualClock(0.0);
    makeScene(64, 64);
    const std::vector<std::string>& order = supply->order();
    ASSERT_EQ(order.size(), 8u);
    auto nameAt = [&](std::size_t k) {
        const std::string& path = order[k % order.size()];
        return 20 + 25 * (path[path.size() - 5] - '0');
    };
    ASSERT_TRUE(currentEffect->showsPhotos);
    for (int tile = 0; tile < 4; ++tile) {
        EXPECT_EQ(shownBy(tile), nameAt(std::size_t(tile))) << "tile " << tile;
        EXPECT_EQ(currentEffect->tiles[tile].zoomBase, float(currentEffect->pictures[tile].width));
    }

    // Twelve restarts, one every 30 s: tile 3, a quarter cycle from its end, goes first, then 2,
    // 1 and 0, round the list and on.
    std::size_t next = 4;
    double time = 0.0;
    for (int restart = 0; restart < 12; ++restart) {
        const int tile = 3 - restart % 4;
        waitForNextPhoto(time);
        const float cycleStart = currentEffect->tiles[tile].cycleStart;
        // Frames up to just past the tile's restart.
        while (currentEffect->tiles[tile].cycleStart == cycleStart) {
            time += 0.25;
            drawAt(time);
        }
        EXPECT_EQ(shownBy(tile), nameAt(next)) << "restart " << restart << " of tile " << tile;
        ++next;
        for (int other = 0; other < 4; ++other) {
            EXPECT_NE(currentEffect->pictures[other].texture, 0u);
        }
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
