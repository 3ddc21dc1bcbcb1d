// Finding the user's photographs among files and folders, their shuffled order, and the worker
// that prepares the next ones: in order, each failing file reported once, never more than a few
// prepared ahead.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "imaging/photo_paths.h"
#include "imaging/photo_supply.h"
#include "scene/random.h"
#include "support/photo_fixtures.h"

namespace {

std::string temporaryFolder() {
    std::string pattern = testing::TempDir() + "photo_supply_XXXXXX";
    const char* made = mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : std::string();
}

long lineCount(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

TEST(PhotoPaths, SearchFoldersRecursivelySkippingHiddenEntriesAndLinkLoops) {
    const std::string root = temporaryFolder();
    ASSERT_FALSE(root.empty());
    for (const char* folder : {"/sub", "/sub/deeper", "/sub/.hidden", "/.cache"}) {
        ASSERT_EQ(mkdir((root + folder).c_str(), 0700), 0);
    }
    for (const char* file : {"/b.png", "/a.jpg", "/.secret.jpg", "/sub/c.jpg", "/sub/deeper/d",
                             "/sub/.hidden/e.jpg", "/.cache/f.jpg"}) {
        ASSERT_TRUE(writeFileBytes(root + file, {1, 2, 3}));
    }
    ASSERT_EQ(symlink("..", (root + "/sub/deeper/up").c_str()), 0);    // a loop back to sub
    ASSERT_EQ(symlink(root.c_str(), (root + "/sub/top").c_str()), 0);  // and to the root
    ASSERT_EQ(symlink("a.jpg", (root + "/z-link.jpg").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.jpg", (root + "/dangling.jpg").c_str()), 0);
    ASSERT_EQ(mkfifo((root + "/pipe.jpg").c_str(), 0600), 0);

    testing::internal::CaptureStderr();
    const std::vector<std::string> found = findPhotoFiles({root});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::vector<std::string> expected = {root + "/a.jpg", root + "/b.png",
                                               root + "/sub/c.jpg", root + "/sub/deeper/d",
                                               root + "/z-link.jpg"};
    EXPECT_EQ(found, expected);
}

TEST(PhotoPaths, TakeNamedFilesInTheirOrderAndReportWhatCannotBeUsed) {
    const std::string root = temporaryFolder();
    ASSERT_TRUE(writeFileBytes(root + "/.named-hidden.jpg", {1}));
    ASSERT_TRUE(writeFileBytes(root + "/second.jpg", {1}));
    ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    const std::vector<std::string> found = findPhotoFiles(
        {root + "/second.jpg", root + "/missing.jpg", root + "/.named-hidden.jpg", root + "/pipe"});
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(found, (std::vector<std::string>{root + "/second.jpg", root + "/.named-hidden.jpg"}));
    EXPECT_EQ(printed, "glimmerdale: " + root + "/missing.jpg: No such file or directory\n" +
                           "glimmerdale: " + root + "/pipe: not a file or folder\n");
}

TEST(PhotoPaths, ShuffleIsAPermutationFixedByTheGeneratorsSeed) {
    std::vector<std::string> files;
    for (int i = 0; i < 40; ++i) {
        files.push_back("photo" + std::to_string(i));
    }
    std::vector<std::string> first = files, second = files, other = files;
    seedRandom(17);
    shufflePhotoFiles(first, nextRandom);
    seedRandom(17);
    shufflePhotoFiles(second, nextRandom);
    seedRandom(18);
    shufflePhotoFiles(other, nextRandom);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, files);
    EXPECT_NE(first, other);
    std::sort(first.begin(), first.end());
    std::vector<std::string> sorted = files;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(first, sorted);
}

// ---- The worker ----

// A flat picture whose red level names it.
PhotoBytes namedPhoto(std::uint8_t name) {
    return encodePhotoPng(
        quarteredPicture(
            40, 30, {{name, 9, 9, 255}, {name, 9, 9, 255}, {name, 9, 9, 255}, {name, 9, 9, 255}}),
        {PNG_COLOR_TYPE_RGB, 8});
}

int nameOf(const PhotoTexels* texels) {
    return texels == nullptr ? -1 : texels->bytes[0];
}

// Waits until the worker has filled every slot and rests.
bool waitUntilTwoWaiting(PhotoSupply& supply) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (supply.waitingCount() == std::size_t(photosInFlight)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(PhotoSupplyOrder, HandsThePhotosOutInTheOrderGivenRoundAndRoundReportingAFailureOnce) {
    const std::string root = temporaryFolder();
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(root + "/p" + std::to_string(i) + ".png");
        ASSERT_TRUE(writeFileBytes(files.back(), namedPhoto(std::uint8_t(40 + 20 * i))));
    }
    files.push_back(root + "/broken.png");
    ASSERT_TRUE(writeFileBytes(files.back(), {0x89, 'P', 'N', 'G'}));

    seedRandom(5);
    std::vector<std::string> order = files;
    shufflePhotoFiles(order, nextRandom);
    std::vector<int> expected;
    for (const std::string& file : order) {
        if (file.find("broken") == std::string::npos) {
            expected.push_back(40 + 20 * (file[file.size() - 5] - '0'));
        }
    }

    testing::internal::CaptureStderr();
    std::vector<int> names;
    {
        PhotoSupply supply(order);
        EXPECT_FALSE(supply.started());
        EXPECT_EQ(supply.ready(), nullptr);  // nothing is read before start
        supply.start(64);
        EXPECT_TRUE(supply.started());
        supply.start(128);  // a second start changes nothing
        EXPECT_EQ(supply.order(), order);
        for (int k = 0; k < 12; ++k) {
            const PhotoTexels* texels = supply.waitForReady();
            ASSERT_NE(texels, nullptr);
            EXPECT_EQ(texels->side, 64u);
            names.push_back(nameOf(texels));
            supply.release();
        }
        EXPECT_EQ(supply.failedCount(), 1u);
        EXPECT_FALSE(supply.exhausted());
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(names[std::size_t(k)], expected[std::size_t(k % 5)]) << "photo " << k;
    }
    EXPECT_EQ(lineCount(printed), 1) << printed;
    EXPECT_EQ(printed.rfind("glimmerdale: " + root + "/broken.png: ", 0), 0u) << printed;
}

TEST(PhotoSupplyOrder, WithNoPictureAmongTheFilesSaysSoAndGivesNone) {
    const std::string root = temporaryFolder();
    ASSERT_TRUE(writeFileBytes(root + "/note.jpg", {'h', 'i'}));
    testing::internal::CaptureStderr();
    PhotoSupply supply({root + "/note.jpg", root + "/gone.jpg"});
    supply.start(64);
    EXPECT_EQ(supply.waitForReady(), nullptr);
    EXPECT_TRUE(supply.exhausted());
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(printed), 3) << printed;
    const std::string verdict =
        "glimmerdale: none of the paths gives a picture; showing the built-in pictures\n";
    EXPECT_EQ(printed.substr(printed.size() - verdict.size()), verdict) << printed;

    testing::internal::CaptureStderr();
    PhotoSupply none({});
    none.start(64);
    EXPECT_EQ(none.waitForReady(), nullptr);
    EXPECT_TRUE(none.exhausted());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), verdict);
}

// Files added to a run come next, after what is already prepared, and then stay in the round; a
// supply made without files says nothing and waits for them.
TEST(PhotoSupplyOrder, FilesAddedComeNextAfterThePreparedOnesAndStayInTheRound) {
    const std::string root = temporaryFolder();
    auto photo = [&](int name) {
        const std::string path = root + "/n" + std::to_string(name) + ".png";
        EXPECT_TRUE(writeFileBytes(path, namedPhoto(std::uint8_t(name))));
        return path;
    };
    testing::internal::CaptureStderr();
    PhotoSupply waiting({}, false);
    waiting.start(64);
    EXPECT_EQ(waiting.ready(), nullptr);
    EXPECT_EQ(waiting.waitForReady(), nullptr) << "nothing to wait for";
    waiting.addNext({photo(200), photo(210)});
    std::vector<int> names;
    for (int k = 0; k < 4; ++k) {
        names.push_back(nameOf(waiting.waitForReady()));
        waiting.release();
    }
    EXPECT_EQ(names, (std::vector<int>{200, 210, 200, 210}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "no failure to tell";

    PhotoSupply running({photo(40), photo(60), photo(80)});
    running.start(64);
    // Both slots fill with the first two; what is added comes after them, before the third.
    EXPECT_TRUE(waitUntilTwoWaiting(running));
    running.addNext({photo(100), photo(120)});
    names.clear();
    for (int k = 0; k < 7; ++k) {
        names.push_back(nameOf(running.waitForReady()));
        running.release();
    }
    EXPECT_EQ(names, (std::vector<int>{40, 60, 100, 120, 80, 40, 60}));
    EXPECT_EQ(running.fileCount(), 5u);
}

// The worker stops when its slots are full: files that vanish then are missed only when their
// turn comes, and what was prepared before they went is still shown.
TEST(PhotoSupplyBound, PreparesNoMoreThanTheSlotsHoldAndGoesOnWhenFilesVanish) {
    const std::string root = temporaryFolder();
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back(root + "/p" + std::to_string(i) + ".png");
        ASSERT_TRUE(writeFileBytes(files.back(), namedPhoto(std::uint8_t(30 + 30 * i))));
    }
    testing::internal::CaptureStderr();
    PhotoSupply supply(files);
    supply.start(64);
    ASSERT_NE(supply.waitForReady(), nullptr);  // taken, not yet released
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (supply.waitingCount() < photosInFlight - 1 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(supply.waitingCount(), std::size_t(photosInFlight - 1));
    // Time for the worker to read more if it would: that nothing more comes is what is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(supply.waitingCount(), std::size_t(photosInFlight - 1));  // nothing more read
    for (int i = 2; i < 6; ++i) {
        ASSERT_EQ(unlink(files[std::size_t(i)].c_str()), 0);
    }
    supply.release();
    // The two read before: the one taken and the one waiting; the others are gone, each told.
    int shown = 1;
    while (supply.waitForReady() != nullptr && shown < 20) {
        ++shown;
        supply.release();
        if (supply.failedCount() == 4) {
            break;
        }
    }
    EXPECT_EQ(supply.failedCount(), 4u);
    EXPECT_FALSE(supply.exhausted());
    EXPECT_EQ(lineCount(testing::internal::GetCapturedStderr()), 4);
}

}  // namespace
