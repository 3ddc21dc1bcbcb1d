// The software renderer's thread count: the fewest threads for the pixels a frame draws, and the
// user's own LP_NUM_THREADS left as it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/software_threads.h"

namespace {

TEST(SoftwareThreads, TheFewestThatDrawTheFramesPixelsInTime) {
    const struct {
        int width;
        int height;
        float renderScale;  // as asked on the command line; 0 automatic
        bool wedgeOnce;     // --wedge-once
        int cores;
        int threads;
    } cases[] = {
        // clang-format off
        {632, 576, 0.0f, false, 15, 1},     // a small window
        {640, 640, 0.0f, false, 15, 1},     // the windowed start
        {1024, 768, 0.0f, false, 15, 2},    // full screen
        {1920, 1080, 0.0f, false, 15, 2},   // drawn at a third of a megapixel, then stretched
        {3840, 2160, 0.0f, false, 15, 6},   // the same, and the stretch over four times the pixels
        {1920, 1080, 1.0f, false, 15, 5},   // drawn whole: 2 megapixels
        {3840, 2160, 1.0f, false, 15, 15},  // no more than the cores
        {3840, 2160, 1.0f, false, 4, 4},
        {1024, 768, 0.5f, false, 15, 1},    // a quarter of the pixels, and the stretch
        {0, 0, 0.0f, false, 15, 1},
        {640, 640, 0.0f, false, 0, 1},
        // The wedge drawn once: a view drawn whole costs the wedge and its copies ...
        {632, 576, 0.0f, true, 15, 1},
        {1024, 768, 0.0f, true, 15, 1},
        {1920, 1080, 1.0f, true, 15, 3},
        {3840, 2160, 1.0f, true, 15, 10},
        // ... a reduced one what it did, since the scene draws every copy there ...
        {1920, 1080, 0.0f, true, 15, 2},
        {3840, 2160, 0.0f, true, 15, 6},
        // ... and so does a view so wide that the wedge out to its corners costs more.
        {4000, 250, 0.0f, true, 15, 3},
        // clang-format on
    };
    for (const auto& c : cases) {
        EXPECT_EQ(softwareRendererThreads(c.width, c.height, c.renderScale, c.wedgeOnce, c.cores),
                  c.threads)
            << c.width << " x " << c.height << " at " << c.renderScale
            << (c.wedgeOnce ? ", the wedge once," : "") << " on " << c.cores;
    }
}

// Restores the variable as the test found it.
class ThreadVariable : public testing::Test {
  protected:
    void SetUp() override {
        const char* value = std::getenv("LP_NUM_THREADS");
        hadValue = value != nullptr;
        saved = hadValue ? value : "";
    }
    void TearDown() override {
        if (hadValue) {
            setenv("LP_NUM_THREADS", saved.c_str(), 1);
        } else {
            unsetenv("LP_NUM_THREADS");
        }
    }
    bool hadValue = false;
    std::string saved;
};

TEST_F(ThreadVariable, IsSetForTheViewWhereTheUserLeftItOut) {
    unsetenv("LP_NUM_THREADS");
    EXPECT_TRUE(chooseSoftwareRendererThreads(1024, 768, 0.0f, false));
    const char* value = std::getenv("LP_NUM_THREADS");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "2");
}

TEST_F(ThreadVariable, StaysAsTheUserSetIt) {
    for (const char* users : {"7", "", "all"}) {
        setenv("LP_NUM_THREADS", users, 1);
        EXPECT_FALSE(chooseSoftwareRendererThreads(1024, 768, 0.0f, false));
        EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), users);
    }
}

}  // namespace
