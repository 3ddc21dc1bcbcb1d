// The snapshot writer: the file it names and writes, the picture in it, the names it passes by
// rather than replace what is there, and the snapshots that fail without leaving a file behind.
#define GL_GLEXT_PROTOTYPES 1  // glWindowPos2i
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/snapshot.h"
#include "support/offscreen_gl.h"
#include "support/png_file.h"

namespace {

constexpr int surfaceWidth = 1024;  // pixels, the largest view a case asks for
constexpr int surfaceHeight = 768;

// A fresh current directory for each test, removed afterwards.
class TemporaryDirectory {
  public:
    TemporaryDirectory() {
        char pattern[] = "/tmp/snapshot_test_XXXXXX";
        path = mkdtemp(pattern);
        char here[PATH_MAX];
        previous = getcwd(here, sizeof here);
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~TemporaryDirectory() {
        EXPECT_EQ(chdir(previous.c_str()), 0);
        std::filesystem::remove_all(path);
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    std::string path;
    std::string previous;
};

// A colour for every pixel that differs from its neighbours in every direction, so that a
// skewed, shifted or flipped read-back cannot match. y counts from the bottom as in OpenGL.
void patternColour(int x, int y, std::uint8_t* rgb) {
    rgb[0] = std::uint8_t(x * 7 + y * 13);
    rgb[1] = std::uint8_t((x * 3) ^ (y * 5));
    rgb[2] = std::uint8_t(x + 2 * y + (x * y) / 3);
}

// Puts the pattern into the back buffer over the whole view.
void drawPattern(int width, int height) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            patternColour(x, y, &pixels[(std::size_t(y) * width + x) * 3]);
        }
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glWindowPos2i(0, 0);
    glDrawPixels(width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glFinish();
}

class Snapshot : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(createOffscreenGL(gl, surfaceWidth, surfaceHeight));
    }
    static void TearDownTestSuite() { destroyOffscreenGL(gl); }
    static std::string nameFor(const std::string& prefix, int number) {
        return prefix + std::to_string(number) + ".png";
    }
    // The view the next snapshot is taken of, in the lower left of the surface.
    void setView(int width, int height) {
        viewWidth = width;
        viewHeight = height;
    }
    void snapshot(const std::string& folder) { saveSnapshot(viewWidth, viewHeight, folder); }

    static OffscreenGL gl;
    TemporaryDirectory directory;
    int viewWidth = surfaceWidth;  // pixels
    int viewHeight = surfaceHeight;
};

OffscreenGL Snapshot::gl{};

struct ViewCase {
    int width;           // pixels
    int height;          // pixels
    const char* prefix;  // the file name up to the count
};

void PrintTo(const ViewCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height;
}

const ViewCase viewCases[] = {
    {632, 576, "snap_632_x_576_"},
    {633, 101, "snap_633_x_101_"},  // rows of 1899 bytes: no
                                    // multiple of 4
    {64, 48, "snap_064_x_048_"},
    {1024, 768, "snap_1024_x_768_"},
    {1, 1, "snap_001_x_001_"},
};

class SnapshotOfView : public Snapshot, public testing::WithParamInterface<ViewCase> {};

TEST_P(SnapshotOfView, WritesTheNamedFileWithItsChunksInOrder) {
    const ViewCase& c = GetParam();
    setView(c.width, c.height);
    drawPattern(c.width, c.height);
    snapshot("");
    const std::string name = nameFor(c.prefix, snapshotCounter);
    ASSERT_EQ(directory.entries(), std::vector<std::string>{name});

    std::vector<PngChunk> chunks;
    ASSERT_TRUE(readPngChunks(name, chunks));
    ASSERT_GE(chunks.size(), 6u);
    const PngChunk& header = chunks[0];
    ASSERT_EQ(header.type, "IHDR");
    ASSERT_EQ(header.data.size(), 13u);
    EXPECT_EQ(bigEndian32(header.data, 0), std::uint32_t(c.width));
    EXPECT_EQ(bigEndian32(header.data, 4), std::uint32_t(c.height));
    const std::vector<std::uint8_t> depthTypeMethods(header.data.begin() + 8, header.data.end());
    EXPECT_EQ(depthTypeMethods, (std::vector<std::uint8_t>{8, 2, 0, 0, 0}));

    const std::string texts[3][3] = {{"tEXt", "Title", name},
                                     {"tEXt", "Author", "Tamsel"},
                                     {"zTXt", "Description", "Kaleidoscope Snapshot"}};
    for (int i = 0; i < 3; ++i) {
        std::string keyword;
        std::string text;
        EXPECT_EQ(chunks[1 + i].type, texts[i][0]);
        ASSERT_TRUE(textChunk(chunks[1 + i], keyword, text)) << chunks[1 + i].type;
        EXPECT_EQ(keyword, texts[i][1]);
        EXPECT_EQ(text, texts[i][2]);
    }
    std::size_t at = 4;
    while (at < chunks.size() && chunks[at].type == "IDAT") {
        ++at;
    }
    EXPECT_GT(at, 4u) << "no image data";
    ASSERT_EQ(at + 1, chunks.size()) << "unexpected chunk " << chunks[at].type;
    EXPECT_EQ(chunks[at].type, "IEND");
    for (const PngChunk& chunk : chunks) {
        EXPECT_TRUE(chunk.crcMatches) << chunk.type;
    }
}

TEST_P(SnapshotOfView, HoldsTheViewWithItsTopRowFirst) {
    const ViewCase& c = GetParam();
    setView(c.width, c.height);
    drawPattern(c.width, c.height);
    snapshot("");
    RgbImage image;
    ASSERT_TRUE(decodePng(nameFor(c.prefix, snapshotCounter), image));
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    int wrong = 0;
    for (int row = 0; row < c.height; ++row) {
        for (int x = 0; x < c.width; ++x) {
            std::uint8_t expected[3];
            patternColour(x, c.height - 1 - row, expected);
            const float* got = image.at(x, row);
            if (got[0] != expected[0] || got[1] != expected[1] || got[2] != expected[2]) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels unlike the view, of " << c.width * c.height;
}

INSTANTIATE_TEST_SUITE_P(Views, SnapshotOfView, testing::ValuesIn(viewCases));

TEST_F(Snapshot, NumbersGoOnFromOneSnapshotToTheNext) {
    setView(64, 48);
    drawPattern(64, 48);
    const int before = snapshotCounter;
    snapshot("");
    snapshot("");
    setView(32, 32);
    snapshot("");
    EXPECT_EQ(snapshotCounter, before + 3);
    std::vector<std::string> names = directory.entries();
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {nameFor("snap_032_x_032_", before + 3),
                                         nameFor("snap_064_x_048_", before + 1),
                                         nameFor("snap_064_x_048_", before + 2)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST_F(Snapshot, AViewWithoutPixelsWritesNoFileButUsesItsNumber) {
    const int before = snapshotCounter;
    setView(64, 0);
    snapshot("");
    setView(0, 48);
    snapshot("");
    EXPECT_EQ(snapshotCounter, before + 2);
    EXPECT_TRUE(directory.entries().empty());
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(Snapshot, ASecondRunInTheSameDirectoryCountsOnPastTheFirstRunsSnapshot) {
    setView(64, 48);
    drawPattern(64, 48);
    snapshotCounter = 0;  // as a process starts
    testing::internal::CaptureStdout();
    snapshot("");
    const std::string first = "snap_064_x_048_1.png";
    ASSERT_EQ(testing::internal::GetCapturedStdout(), "Saved snapshot " + first + "\n");
    const std::string firstBytes = fileBytes(first);
    ASSERT_FALSE(firstBytes.empty());

    // The next run starts counting at 1 again, and draws something else.
    snapshotCounter = 0;
    setView(64, 48);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    testing::internal::CaptureStdout();
    snapshot("");
    const std::string second = "snap_064_x_048_2.png";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Saved snapshot " + second + "\n");
    EXPECT_EQ(snapshotCounter, 2);
    EXPECT_EQ(fileBytes(first), firstBytes);
    RgbImage image;
    ASSERT_TRUE(decodePng(second, image));
    EXPECT_EQ(image.at(10, 10)[0], 255);
    EXPECT_EQ(image.at(10, 10)[1], 0);
    std::vector<std::string> names = directory.entries();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{first, second}));
}

TEST_F(Snapshot, ALinkAFifoAndAFolderUnderTheNextNamesArePassedByAndLeftAsTheyAre) {
    setView(64, 48);
    drawPattern(64, 48);
    const int next = snapshotCounter + 1;
    // The link points out of the folder, at a file that must keep its bytes.
    const std::string outside = directory.path + ".target";
    { std::ofstream(outside) << "not a snapshot"; }
    const std::string link = nameFor("snap_064_x_048_", next);
    const std::string fifo = nameFor("snap_064_x_048_", next + 1);
    const std::string folder = nameFor("snap_064_x_048_", next + 2);
    const std::string dangling = nameFor("snap_064_x_048_", next + 3);
    ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(symlink((directory.path + "/nowhere.png").c_str(), dangling.c_str()), 0);

    snapshot("");
    const std::string saved = nameFor("snap_064_x_048_", next + 4);
    EXPECT_EQ(snapshotCounter, next + 4);
    RgbImage image;
    EXPECT_TRUE(decodePng(saved, image));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(fileBytes(outside), "not a snapshot");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_FALSE(std::filesystem::exists(directory.path + "/nowhere.png"));
    EXPECT_EQ(directory.entries().size(), 5u);
    std::filesystem::remove(outside);
}

TEST_F(Snapshot, GoesIntoTheGivenDirectoryAndSaysWhere) {
    setView(32, 32);
    drawPattern(32, 32);
    const std::string folder = directory.path + "/pictures";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    testing::internal::CaptureStdout();
    snapshot(folder);
    const std::string path = folder + "/" + nameFor("snap_032_x_032_", snapshotCounter);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Saved snapshot " + path + "\n");
    RgbImage image;
    EXPECT_TRUE(decodePng(path, image));
    EXPECT_EQ(directory.entries(), std::vector<std::string>{"pictures"});
}

TEST_F(Snapshot, AFolderThatIsGoneGivesTheReasonAndTheNextSnapshotTheNextNumber) {
    setView(64, 48);
    drawPattern(64, 48);
    const std::string gone = directory.path + "/gone";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    snapshot(gone);
    const std::string path = gone + "/" + nameFor("snap_064_x_048_", snapshotCounter);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "glimmerdale: snapshot " + path + " not saved: " + std::strerror(ENOENT) + "\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(directory.entries().empty());

    const int failed = snapshotCounter;
    snapshot("");
    EXPECT_EQ(snapshotCounter, failed + 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(nameFor("snap_064_x_048_", failed + 1)));
}

TEST_F(Snapshot, AReadBackThatFailsWritesNoFile) {
    setView(64, 48);
    drawPattern(64, 48);
    // With no buffer to read from, the read-back is refused and the pixels are never filled.
    glReadBuffer(GL_NONE);
    testing::internal::CaptureStderr();
    const int before = snapshotCounter;
    snapshot("");
    const std::string errors = testing::internal::GetCapturedStderr();
    glReadBuffer(GL_BACK);
    EXPECT_TRUE(directory.entries().empty());
    EXPECT_EQ(snapshotCounter, before + 1);
    EXPECT_EQ(errors.rfind("glimmerdale: snapshot not saved: the view could not be read back", 0),
              0u)
        << errors;
}

TEST_F(Snapshot, AnErrorLeftByEarlierDrawingDoesNotFailTheReadBack) {
    setView(64, 48);
    drawPattern(64, 48);
    glEnable(GL_TEXTURE_2D + 12345);  // an enum OpenGL does not know: GL_INVALID_ENUM waits
    snapshot("");
    EXPECT_TRUE(std::filesystem::is_regular_file(nameFor("snap_064_x_048_", snapshotCounter)));
}

// libpng's own handler would print "libpng error: Write Error" beside the program's line.
TEST_F(Snapshot, AWriteThatFailsIsToldInOneLineOfTheProgramsOwn) {
    setView(surfaceWidth, surfaceHeight);
    drawPattern(surfaceWidth, surfaceHeight);
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 20000;  // bytes; the disk refuses the write part of the way in
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    snapshot("");
    const std::string printed = testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(printed.find("libpng"), std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_EQ(printed.rfind("glimmerdale: snapshot ", 0), 0u) << printed;
    EXPECT_NE(printed.find(std::strerror(EFBIG)), std::string::npos) << printed;
    EXPECT_TRUE(directory.entries().empty());
}

TEST_F(Snapshot, AWriteThatFailsHalfwayLeavesNoPartialFile) {
    setView(surfaceWidth, surfaceHeight);
    drawPattern(surfaceWidth, surfaceHeight);
    // A file size limit makes the disk refuse the write part of the way in.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 20000;  // bytes; the noisy pattern compresses to far more
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    snapshot("");
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_TRUE(directory.entries().empty());

    snapshot("");
    RgbImage image;
    EXPECT_TRUE(decodePng(nameFor("snap_1024_x_768_", snapshotCounter), image));
}

}  // namespace
