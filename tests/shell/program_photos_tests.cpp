// The real program showing a user's folder of photographs, end to end on a display server of its
// own: the frame's colours are the photographs', the kaleidoscope's mirror symmetry holds, and
// each file that gives no picture is told in one line and nothing more.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/photo_square.h"
#include "support/heif_jxl_fixtures.h"
#include "support/photo_fixtures.h"
#include "support/png_file.h"
#include "support/probed_run.h"
#include "support/program_session.h"
#include "support/program_window.h"
#include "support/rgb_image.h"
#include "support/xdnd_drop.h"

namespace {

constexpr double stepSeconds = 30.0;        // for one window, file or line to come
constexpr double equalFadesSeconds = 15.0;  // scene time halfway through the first fade

// Greens and teals, with broad shapes and fine detail, like a photograph of leaves.
RgbaPicture leafPicture(int width, int height, unsigned seed) {
    RgbaPicture picture = gradientPicture(width, height, seed);
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
        std::uint8_t* p = &picture.pixels[i];
        const int r = p[0], g = p[1], b = p[2];
        p[0] = std::uint8_t(15 + r / 6);
        p[1] = std::uint8_t(140 + g * 100 / 255);
        p[2] = std::uint8_t(30 + b / 3);
    }
    return picture;
}

// Twelve hue bins of the pixels bright and coloured enough to have a hue, summing to 1.
std::array<double, 12> hueHistogram(const std::uint8_t* rgb, std::size_t pixels) {
    std::array<double, 12> bins{};
    double counted = 0.0;
    for (std::size_t i = 0; i < pixels; ++i) {
        const double r = rgb[i * 3], g = rgb[i * 3 + 1], b = rgb[i * 3 + 2];
        const double high = std::max({r, g, b}), low = std::min({r, g, b});
        if (high < 24.0 || high - low < 12.0) {
            continue;
        }
        double hue = 0.0;
        if (high == r) {
            hue = std::fmod((g - b) / (high - low) + 6.0, 6.0);
        } else if (high == g) {
            hue = (b - r) / (high - low) + 2.0;
        } else {
            hue = (r - g) / (high - low) + 4.0;
        }
        bins[std::min(11, int(hue * 2.0))] += 1.0;
        counted += 1.0;
    }
    for (double& bin : bins) {
        bin = counted > 0.0 ? bin / counted : 0.0;
    }
    return bins;
}

// The share of the coloured pixels whose hue lies between the bins first and last (30 degrees
// each, 0 red, 4 green, 8 blue).
double hueShare(const std::array<double, 12>& histogram, int first, int last) {
    double share = 0.0;
    for (int i = first; i <= last; ++i) {
        share += histogram[std::size_t(i)];
    }
    return share;
}

std::array<double, 12> histogramOf(const RgbaPicture& picture) {
    std::vector<std::uint8_t> rgb;
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
        rgb.insert(rgb.end(), picture.pixels.begin() + long(i),
                   picture.pixels.begin() + long(i) + 3);
    }
    return hueHistogram(rgb.data(), rgb.size() / 3);
}

// The built-in colour picture, decoded the way a photograph is.
std::array<double, 12> builtInHistogram() {
    std::ifstream in(std::string(GLIMMERDALE_SOURCE_DIR) + "/assets/eye.jpg", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    PhotoSquare square{};
    std::string reason;
    if (decodePhotoSquare(bytes.data(), bytes.size(), 256, square, reason) != PhotoOutcome::Made) {
        ADD_FAILURE() << reason;
        return {};
    }
    return hueHistogram(square.pixels.data(), square.pixels.size() / 3);
}

std::vector<std::string> logLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Waits until the leaves' greens and teals, which the built-in pictures hardly have, fill the
// window, as they do once every tile has restarted with the leaves; why not, or "".
std::string leafGreensFault(XSession& session, Window window) {
    const double builtInGreens = hueShare(builtInHistogram(), 3, 6);
    double greens = 0.0;
    RgbImage screen;
    const bool shown = waitUntil(
        [&] {
            if (!session.capture(window, screen)) {
                return false;
            }
            std::vector<std::uint8_t> rgb(screen.pixels.begin(), screen.pixels.end());
            greens = hueShare(hueHistogram(rgb.data(), rgb.size() / 3), 3, 6);
            return greens > builtInGreens + 0.5;
        },
        4 * stepSeconds);
    return shown ? ""
                 : "greens " + std::to_string(greens) + " against the built-in pictures' " +
                       std::to_string(builtInGreens);
}

class ProgramPhotos : public testing::Test {
  protected:
    void SetUp() override {
        root = freshTempDirectory("photo_folder");
        std::filesystem::create_directories(root + "/photos/sub");
        ASSERT_TRUE(session.start(root)) << "no display server";
    }
    void TearDown() override {
        probed.stop();
        if (!HasFailure()) {
            run.removeFiles();
            std::filesystem::remove_all(root);
        }
    }
    std::string root;
    XSession session;
    ProbedRun probed;
    ProgramRun& run = probed.run;  // process, directory and log of the program
};

TEST_F(ProgramPhotos, ShowsAFolderOfPhotosInMirrorSymmetryTellingEachBadFileOnce) {
    const std::string photos = root + "/photos";
    // Five pictures of every shape and kind; enough that the worker, filling its slots after
    // the first four, comes round to every file soon after the start.
    const RgbaPicture wide = leafPicture(2400, 1000, 1);
    RgbaPicture translucentPicture = leafPicture(300, 520, 2);
    for (std::size_t i = 3; i < translucentPicture.pixels.size(); i += 4) {
        translucentPicture.pixels[i] = std::uint8_t(128 + (i / 4) % 128);
    }
    const RgbaPicture& translucent = translucentPicture;
    const RgbaPicture interlaced = leafPicture(257, 301, 3);
    const RgbaPicture turned = leafPicture(480, 360, 4);
    const RgbaPicture grey = gradientPicture(320, 320, 5);  // its red samples, as grey
    JpegOptions phone;
    phone.orientation = 6;
    JpegOptions greyJpeg;
    greyJpeg.grey = true;
    PhotoBytes damaged = encodePhotoJpeg(leafPicture(200, 200, 6), {});
    damaged[damaged.size() * 2 / 3] = 0xFF;
    damaged[damaged.size() * 2 / 3 + 1] = 0xD3;
    ASSERT_TRUE(writeFileBytes(photos + "/wide.jpg", encodePhotoJpeg(wide, {})));
    ASSERT_TRUE(writeFileBytes(photos + "/translucent.png",
                               encodePhotoPng(translucent, {PNG_COLOR_TYPE_RGBA, 8})));
    ASSERT_TRUE(writeFileBytes(photos + "/interlaced.png",
                               encodePhotoPng(interlaced, {PNG_COLOR_TYPE_RGB, 16, true})));
    ASSERT_TRUE(writeFileBytes(photos + "/phone.jpg", encodePhotoJpeg(turned, phone)));
    ASSERT_TRUE(writeFileBytes(photos + "/sub/grey.jpg", encodePhotoJpeg(grey, greyJpeg)));
    ASSERT_TRUE(writeFileBytes(photos + "/damaged.jpg", damaged));
    ASSERT_TRUE(writeFileBytes(photos + "/notes.jpg", {'t', 'o', ' ', 'd', 'o', '\n'}));
    ASSERT_TRUE(writeFileBytes(photos + "/.hidden.jpg", {'n', 'o'}));

    const ShownWindow window =
        startAndShowWindow(session, probed, {"--window", photos}, nullptr, {632, 576});
    ASSERT_NE(window.window, 0u) << window.failure;
    const std::string damagedLine = "glimmerdale: " + photos + "/damaged.jpg: ";
    const std::string notesLine =
        "glimmerdale: " + photos + "/notes.jpg: not a JPEG, PNG, WebP, HEIF or JPEG XL picture";
    auto counted = [&](const std::string& start) {
        const std::vector<std::string> lines = logLines(run.log);
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    EXPECT_TRUE(
        waitUntil([&] { return counted(damagedLine) > 0 && counted(notesLine) > 0; }, stepSeconds))
        << "the bad files were not told";

    // A snapshot of the running kaleidoscope when the tile fading in and the one fading out are
    // equally strong: at least one of them shows a coloured photograph, whatever the order.
    ASSERT_TRUE(probed.waitForSceneTime(equalFadesSeconds, stepSeconds));
    ASSERT_TRUE(session.xdotool({"key", "p"}));
    std::string snapshotPath;
    RgbImage snapshot;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const std::string& name : run.files()) {
                if (name.rfind("snap_", 0) == 0 && decodePng(run.file(name), snapshot)) {
                    return true;
                }
            }
            return false;
        },
        stepSeconds));

    // Its colours are the photographs', not the built-in pictures': the photographs' hues, greens
    // and teals, are nearly all the snapshot has, and little of the built-in colour picture.
    std::array<double, 12> fromPhotos{};
    for (const RgbaPicture* picture : {&wide, &translucent, &interlaced, &turned}) {
        const std::array<double, 12> one = histogramOf(*picture);
        for (int i = 0; i < 12; ++i) {
            fromPhotos[std::size_t(i)] += one[std::size_t(i)] / 4.0;
        }
    }
    const std::vector<std::uint8_t> snapshotBytes(snapshot.pixels.begin(), snapshot.pixels.end());
    const std::array<double, 12> shown =
        hueHistogram(snapshotBytes.data(), std::size_t(snapshot.width) * snapshot.height);
    ASSERT_GT(hueShare(fromPhotos, 3, 6), 0.99);
    EXPECT_LT(hueShare(builtInHistogram(), 3, 6), 0.25);
    EXPECT_GT(hueShare(shown, 3, 6), 0.95);

    // The mirror symmetry of the frame, as with the built-in pictures.
    const double aside = meanDifference(snapshot, snapshot, 12);
    EXPECT_GT(aside, 3.0) << "a frame without detail shows nothing";
    EXPECT_LT(mirrorDifference(boxBlur(snapshot, 1)), 0.1 * aside) << "not mirror-symmetric";

    // Each bad file gave its one line, the hidden one none, and nothing else was said but where
    // the snapshot went.
    ASSERT_TRUE(session.xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForExit(run.process, stepSeconds));
    EXPECT_EQ(run.process.exitStatus, 0);
    for (const std::string& line : logLines(run.log)) {
        const bool told = line.rfind(damagedLine, 0) == 0 || line == notesLine ||
                          line.rfind("Saved snapshot ", 0) == 0;
        EXPECT_TRUE(told) << "unexpected line: " << line;
    }
    EXPECT_EQ(counted(damagedLine), 1);
    EXPECT_EQ(counted(notesLine), 1);
}

// A folder dropped on a run of the built-in pictures, as a file manager drops it: its photographs
// come next as the tiles restart, and the screen takes their colours.
TEST_F(ProgramPhotos, AFolderDroppedOnTheWindowBringsItsPhotographs) {
    const std::string photos = root + "/dropped photos";
    std::filesystem::create_directories(photos);
    for (unsigned seed = 1; seed <= 2; ++seed) {
        ASSERT_TRUE(writeFileBytes(photos + "/leaves" + std::to_string(seed) + ".jpg",
                                   encodePhotoJpeg(leafPicture(400, 300, seed), {})));
    }
    const ShownWindow window =
        startAndShowWindow(session, probed, {"--window"}, nullptr, {632, 576});
    ASSERT_NE(window.window, 0u) << window.failure;
    EXPECT_EQ(dropFilesOnWindow(session.displayName, window.window, {photos}, stepSeconds), "");

    EXPECT_EQ(leafGreensFault(session, window.window), "");
    ASSERT_TRUE(session.xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForExit(run.process, stepSeconds));
    EXPECT_EQ(run.process.exitStatus, 0);
}

// A folder of WebP photographs alone, of every kind the program reads: the leaves' greens and teals
// fill the screen, which the built-in pictures it would fall back to hardly have, and the damaged
// one is told in its one line.
TEST_F(ProgramPhotos, ShowsAFolderOfWebpPhotographs) {
    const std::string photos = root + "/photos";
    RgbaPicture translucent = leafPicture(360, 300, 2);
    for (std::size_t i = 3; i < translucent.pixels.size(); i += 4) {
        translucent.pixels[i] = std::uint8_t(160 + (i / 4) % 96);
    }
    const RgbaPicture later = gradientPicture(320, 240, 9);  // an animation's second frame
    WebpOptions lossless;
    lossless.lossless = true;
    WebpOptions animated;
    animated.next = &later;
    PhotoBytes damaged = encodePhotoWebp(leafPicture(200, 200, 6), {});
    damaged[24] = 0x00;  // the lossy frame's start code
    ASSERT_TRUE(
        writeFileBytes(photos + "/lossy.webp", encodePhotoWebp(leafPicture(1600, 900, 1), {})));
    ASSERT_TRUE(writeFileBytes(photos + "/lossless.webp",
                               encodePhotoWebp(leafPicture(500, 640, 3), lossless)));
    ASSERT_TRUE(
        writeFileBytes(photos + "/translucent.webp", encodePhotoWebp(translucent, lossless)));
    ASSERT_TRUE(writeFileBytes(photos + "/sub/animated.webp",
                               encodePhotoWebp(leafPicture(320, 240, 4), animated)));
    ASSERT_TRUE(writeFileBytes(photos + "/damaged.webp", damaged));

    const ShownWindow window =
        startAndShowWindow(session, probed, {"--window", photos}, nullptr, {632, 576});
    ASSERT_NE(window.window, 0u) << window.failure;
    EXPECT_EQ(leafGreensFault(session, window.window), "");
    const std::string damagedLine =
        "glimmerdale: " + photos + "/damaged.webp: the picture data is damaged";
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::vector<std::string> lines = logLines(run.log);
            return std::find(lines.begin(), lines.end(), damagedLine) != lines.end();
        },
        stepSeconds))
        << "the damaged file was not told";
    ASSERT_TRUE(session.xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForExit(run.process, stepSeconds));
    EXPECT_EQ(run.process.exitStatus, 0);
    // That line, once, and nothing else.
    const std::vector<std::string> lines = logLines(run.log);
    for (const std::string& line : lines) {
        EXPECT_EQ(line, damagedLine);
    }
    EXPECT_EQ(std::count(lines.begin(), lines.end(), damagedLine), 1);
}

// N, as a person presses it: within a frame or two the screen shows a photograph it did not show
// before, nearly whole. Six flat photographs of six hues, so that each is told by its colour.
TEST_F(ProgramPhotos, NBringsTheNextPhotographAtOnce) {
    const std::string photos = root + "/photos";
    const Rgba hues[] = {{230, 20, 20, 255},  {230, 230, 20, 255}, {20, 230, 20, 255},
                         {20, 230, 230, 255}, {20, 20, 230, 255},  {230, 20, 230, 255}};
    for (int i = 0; i < 6; ++i) {
        const Rgba& flat = hues[i];
        ASSERT_TRUE(
            writeFileBytes(photos + "/hue" + std::to_string(i) + ".png",
                           encodePhotoPng(quarteredPicture(96, 96, {flat, flat, flat, flat}),
                                          {PNG_COLOR_TYPE_RGB, 8})));
    }
    const ShownWindow window =
        startAndShowWindow(session, probed, {"--window", photos}, nullptr, {632, 576});
    ASSERT_NE(window.window, 0u) << window.failure;
    // The share of the screen's coloured pixels within 15 degrees of each photograph's hue.
    auto shares = [&](std::array<double, 6>& out) {
        RgbImage screen;
        if (!session.capture(window.window, screen)) {
            return false;
        }
        std::vector<std::uint8_t> rgb(screen.pixels.begin(), screen.pixels.end());
        const std::array<double, 12> histogram = hueHistogram(rgb.data(), rgb.size() / 3);
        for (int i = 0; i < 6; ++i) {
            out[std::size_t(i)] =
                histogram[std::size_t(2 * i)] + histogram[std::size_t((2 * i + 11) % 12)];
        }
        return true;
    };
    std::array<double, 6> before{};
    ASSERT_TRUE(shares(before));
    const std::int64_t keys = probed.keysTaken();
    ASSERT_TRUE(session.xdotool({"key", "n"}));
    ASSERT_NE(probed.waitForKeyTaken(keys, stepSeconds), 0);
    ASSERT_TRUE(probed.waitForMoreFrames(2, stepSeconds));
    std::array<double, 6> after{};
    ASSERT_TRUE(shares(after));
    int newcomer = -1;
    for (int i = 0; i < 6; ++i) {
        if (after[std::size_t(i)] > 0.8 && before[std::size_t(i)] < 0.1) {
            newcomer = i;
        }
    }
    EXPECT_NE(newcomer, -1) << "no photograph new to the screen fills it after N";
    ASSERT_TRUE(session.xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForExit(run.process, stepSeconds));
    EXPECT_EQ(run.process.exitStatus, 0);
}

// The hue histogram of a photograph file as the program decodes it, and the file's bytes; false
// when it cannot be read or decoded.
bool fileHistogram(const std::string& path, std::array<double, 12>& histogram,
                   PhotoSquare& square) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    std::string reason;
    if (decodePhotoSquare(bytes.data(), bytes.size(), 480, square, reason) != PhotoOutcome::Made) {
        ADD_FAILURE() << path << ": " << reason;
        return false;
    }
    histogram = hueHistogram(square.pixels.data(), square.pixels.size() / 3);
    return true;
}

double histogramDistance(const std::array<double, 12>& a, const std::array<double, 12>& b) {
    double distance = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        distance += std::abs(a[i] - b[i]);
    }
    return distance;
}

// Which of the histograms the window's picture is nearest to, or -1 with no capture.
int nearestHistogram(XSession& session, Window window,
                     const std::vector<std::array<double, 12>>& histograms, double& distance) {
    RgbImage screen;
    if (!session.capture(window, screen)) {
        return -1;
    }
    const std::vector<std::uint8_t> rgb(screen.pixels.begin(), screen.pixels.end());
    const std::array<double, 12> shown = hueHistogram(rgb.data(), rgb.size() / 3);
    int nearest = -1;
    distance = 3.0;
    for (std::size_t i = 0; i < histograms.size(); ++i) {
        const double d = histogramDistance(shown, histograms[i]);
        if (d < distance) {
            distance = d, nearest = int(i);
        }
    }
    return nearest;
}

// N, pressed as a person presses it, and the frames that follow it.
bool pressNext(XSession& session, ProbedRun& probed) {
    const std::int64_t keys = probed.keysTaken();
    return session.xdotool({"key", "n"}) && probed.waitForKeyTaken(keys, stepSeconds) != 0 &&
           probed.waitForMoreFrames(3, stepSeconds);
}

// Six real photographs from Debian's MATE backgrounds, each of its own hue, one in each format
// the program reads: the JPEG as the package ships it, the others made from its picture by the
// formats' own encoders. Named in the order --order name shows them, so that N brings each in
// turn, and the screen then takes that photograph's hues and no other's.
TEST_F(ProgramPhotos, ShowsAFolderMixingEveryFormatEachPhotographInTurn) {
    const std::string nature = "/usr/share/backgrounds/mate/nature/";
    const std::string photos = root + "/photos";
    const struct {
        const char* source;
        const char* name;
    } kinds[] = {
        {"FreshFlower.jpg", "1 red flower.jpg"},
        {"YellowFlower.jpg", "2 yellow flower.png"},
        {"Wood.jpg", "3 wood.webp"},
        {"RainDrops.jpg", "4 rain drops.heic"},
        {"Aqua.jpg", "5 water.avif"},
        {"Storm.jpg", "6 storm.jxl"},
    };
    std::vector<std::array<double, 12>> histograms;
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        const std::string source = nature + kinds[i].source;
        ASSERT_TRUE(std::filesystem::exists(source)) << source << ": scripts/setup installs it";
        std::array<double, 12> histogram{};
        PhotoSquare square{};
        ASSERT_TRUE(fileHistogram(source, histogram, square));
        RgbaPicture picture{int(square.side), int(square.side), {}};
        for (std::size_t p = 0; p < square.pixels.size(); p += 3) {
            picture.pixels.insert(picture.pixels.end(), {square.pixels[p], square.pixels[p + 1],
                                                         square.pixels[p + 2], 255});
        }
        const std::string path = photos + "/" + kinds[i].name;
        PhotoBytes bytes;
        switch (i) {
            case 0:
                std::filesystem::copy_file(source, path);
                break;
            case 1:
                bytes = encodePhotoPng(picture, {PNG_COLOR_TYPE_RGB, 8});
                break;
            case 2:
                bytes = encodePhotoWebp(picture, {});
                break;
            case 3:
                bytes = encodePhotoHeif(picture, {});
                break;
            case 4: {
                HeifOptions avif;
                avif.avif = true;
                bytes = encodePhotoHeif(picture, avif);
                break;
            }
            default:
                bytes = encodePhotoJxl(picture, {});
                break;
        }
        if (!bytes.empty()) {
            ASSERT_TRUE(writeFileBytes(path, bytes));
        }
        // The hues the program makes of the file, whatever its format.
        ASSERT_TRUE(fileHistogram(path, histogram, square));
        histograms.push_back(histogram);
    }
    for (std::size_t i = 0; i < histograms.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            ASSERT_GT(histogramDistance(histograms[i], histograms[j]), 0.8)
                << kinds[i].source << " and " << kinds[j].source << " look alike";
        }
    }

    const ShownWindow window = startAndShowWindow(
        session, probed, {"--window", "--order", "name", photos}, nullptr, {632, 576});
    ASSERT_NE(window.window, 0u) << window.failure;
    // The four tiles begin with the first four; N brings the fifth, the sixth, then the first
    // again and the rest in turn. The one brought stands nearly whole in its fade within a few
    // frames; the screen is looked at until it does.
    const std::vector<int> expected = {4, 5, 0, 1, 2, 3};
    std::vector<int> shown;
    for (std::size_t press = 0; press < expected.size(); ++press) {
        ASSERT_TRUE(pressNext(session, probed)) << "press " << press;
        double distance = 3.0;
        int nearest = -1;
        waitUntil(
            [&] {
                nearest = nearestHistogram(session, window.window, histograms, distance);
                return nearest == expected[press] && distance < 0.6;
            },
            stepSeconds / 3);
        EXPECT_LT(distance, 0.6) << "press " << press << ": the screen is like none of them";
        shown.push_back(nearest);
    }
    EXPECT_EQ(shown, expected);
    ASSERT_TRUE(session.xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForExit(run.process, stepSeconds));
    EXPECT_EQ(run.process.exitStatus, 0);
    EXPECT_EQ(logLines(run.log), std::vector<std::string>{}) << "a photograph was refused";
}

// Photographs dropped on a run take the run's order: with --order name, a folder of three flat
// hues named out of their hues' order comes by name, one with each N, whatever order the file
// manager lists them in.
TEST_F(ProgramPhotos, DroppedPhotographsFollowTheOrderAsked) {
    const std::string photos = root + "/dropped photos";
    std::filesystem::create_directories(photos);
    const struct {
        const char* name;
        Rgba hue;
    } files[] = {
        {"c blue.png", {20, 20, 230, 255}},
        {"a red.png", {230, 20, 20, 255}},
        {"img10 yellow.png", {230, 230, 20, 255}},
        {"img2 green.png", {20, 230, 20, 255}},
    };
    std::vector<std::array<double, 12>> histograms;
    for (const auto& file : files) {
        const RgbaPicture flat = quarteredPicture(96, 96, {file.hue, file.hue, file.hue, file.hue});
        ASSERT_TRUE(writeFileBytes(photos + "/" + file.name,
                                   encodePhotoPng(flat, {PNG_COLOR_TYPE_RGB, 8})));
        histograms.push_back(histogramOf(flat));
    }
    const ShownWindow window =
        startAndShowWindow(session, probed, {"--window", "--order", "name"}, nullptr, {632, 576});
    ASSERT_NE(window.window, 0u) << window.failure;
    // Dropped as the file manager lists them, in its own order.
    std::vector<std::string> paths;
    for (const auto& file : files) {
        paths.push_back(photos + "/" + file.name);
    }
    EXPECT_EQ(dropFilesOnWindow(session.displayName, window.window, paths, stepSeconds), "");
    std::vector<int> shown;
    for (std::size_t press = 0; press < std::size(files); ++press) {
        // Each comes once the worker has made it: N brings the next made.
        double distance = 3.0;
        int nearest = -1;
        const bool came = waitUntil(
            [&] {
                if (!pressNext(session, probed)) {
                    return false;
                }
                nearest = nearestHistogram(session, window.window, histograms, distance);
                return distance < 0.4 && (shown.empty() || nearest != shown.back());
            },
            4 * stepSeconds);
        ASSERT_TRUE(came) << "press " << press << ": no dropped photograph came";
        shown.push_back(nearest);
    }
    // a red, c blue, img2 green, img10 yellow: by name, the numbers in their natural order.
    const std::vector<int> expected = {1, 0, 3, 2};
    EXPECT_EQ(shown, expected);
    ASSERT_TRUE(session.xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForExit(run.process, stepSeconds));
    EXPECT_EQ(run.process.exitStatus, 0);
}

// A flat picture of one hue, 96 pixels square.
RgbaPicture flatPicture(Rgba hue) {
    return quarteredPicture(96, 96, {hue, hue, hue, hue});
}

// Presses N once for each expected photograph and looks at the screen until it shows that one
// nearly whole in its fade; which each press brought, by index (-1 for a screen like none).
std::vector<int> shownInTurn(XSession& session, ProbedRun& probed, Window window,
                             const std::vector<std::array<double, 12>>& histograms,
                             const std::vector<int>& expected) {
    std::vector<int> shown;
    for (int wanted : expected) {
        if (!pressNext(session, probed)) {
            break;
        }
        int nearest = -1;
        double distance = 3.0;
        waitUntil(
            [&] {
                nearest = nearestHistogram(session, window, histograms, distance);
                return nearest == wanted && distance < 0.6;
            },
            stepSeconds / 3);
        shown.push_back(distance < 0.6 ? nearest : -1);
    }
    return shown;
}

// The HEIC's and the JPEG XL's capture times come through the decoders' module as they decode:
// with --order date, three PNG photographs dated by their files and a HEIC and a JPEG XL dated
// by their Exif blocks (the JPEG XL's compressed with Brotli) come in the order of those dates,
// which is neither their names' nor their files' (the two were written last).
TEST_F(ProgramPhotos, OrderedByDateTakesTheHeifAndJpegXlExifDates) {
    const std::string photos = root + "/photos";
    const struct {
        const char* name;
        Rgba hue;
        int year;  // of the PNG's file, or of the Exif block of the others
    } files[] = {
        {"e red.png", {230, 20, 20, 255}, 2001},   {"d yellow.heic", {230, 230, 20, 255}, 2002},
        {"c green.png", {20, 230, 20, 255}, 2003}, {"b cyan.jxl", {20, 230, 230, 255}, 2004},
        {"a blue.png", {20, 20, 230, 255}, 2005},
    };
    std::vector<std::array<double, 12>> histograms;
    for (const auto& file : files) {
        const std::string path = photos + "/" + file.name;
        const RgbaPicture flat = flatPicture(file.hue);
        const std::string taken = std::to_string(file.year) + ":06:01 12:00:00";
        PhotoBytes bytes;
        if (std::string(file.name).ends_with(".heic")) {
            HeifOptions options;
            options.takenAt = taken.c_str();
            bytes = encodePhotoHeif(flat, options);
        } else if (std::string(file.name).ends_with(".jxl")) {
            JxlOptions options;
            options.takenAt = taken.c_str();
            options.compressExif = true;
            bytes = encodePhotoJxl(flat, options);
        } else {
            bytes = encodePhotoPng(flat, {PNG_COLOR_TYPE_RGB, 8});
        }
        ASSERT_TRUE(writeFileBytes(path, bytes));
        if (std::string(file.name).ends_with(".png")) {
            struct tm date {};
            date.tm_year = file.year - 1900, date.tm_mon = 5, date.tm_mday = 1, date.tm_hour = 12;
            const timespec when = {timegm(&date), 0};
            const timespec times[2] = {when, when};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        histograms.push_back(histogramOf(flat));
    }
    const ShownWindow window = startAndShowWindow(
        session, probed, {"--window", "--order", "date", photos}, nullptr, {632, 576});
    ASSERT_NE(window.window, 0u) << window.failure;
    // The tiles begin with the first four by date, and the worker makes the fifth next: N brings
    // it, blue. Were the HEIC's date not read, yellow would be the fifth, dated by its file; were
    // the JPEG XL's not, cyan. (After the fifth, N brings whichever photograph the worker has
    // made first, which is not always the next by date: a HEIC takes longer than a PNG.)
    const std::vector<int> expected = {4};
    EXPECT_EQ(shownInTurn(session, probed, window.window, histograms, expected), expected);
    ASSERT_TRUE(session.xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForExit(run.process, stepSeconds));
    EXPECT_EQ(logLines(run.log), std::vector<std::string>{}) << "a photograph was refused";
}

// The program where its decoders' module is not to be found, neither beside it nor in the
// installed folder: each HEIC, AVIF and JPEG XL photograph is refused in one line that says so,
// and the others are shown as ever.
TEST_F(ProgramPhotos, WithoutItsDecoderModuleRefusesHeifAndJpegXlAndShowsTheRest) {
    const std::string alone = root + "/alone/bin";
    std::filesystem::create_directories(alone);
    ASSERT_TRUE(std::filesystem::copy_file(programPath(), alone + "/glimmerdale"));
    const std::string photos = root + "/photos";
    const RgbaPicture red = flatPicture({230, 20, 20, 255});
    const RgbaPicture blue = flatPicture({20, 20, 230, 255});
    HeifOptions avif;
    avif.avif = true;
    ASSERT_TRUE(writeFileBytes(photos + "/red.png", encodePhotoPng(red, {PNG_COLOR_TYPE_RGB, 8})));
    ASSERT_TRUE(writeFileBytes(photos + "/blue.heic", encodePhotoHeif(blue, {})));
    ASSERT_TRUE(writeFileBytes(photos + "/blue.avif", encodePhotoHeif(blue, avif)));
    ASSERT_TRUE(writeFileBytes(photos + "/blue.jxl", encodePhotoJxl(blue, {})));
    ASSERT_TRUE(probed.start(session, "alone", alone + "/glimmerdale", {"--window", photos}));
    const ShownWindow window = showWindow(session, probed, nullptr, {632, 576});
    ASSERT_NE(window.window, 0u) << window.failure;

    const std::vector<std::string> refused = {photos + "/blue.avif", photos + "/blue.heic",
                                              photos + "/blue.jxl"};
    auto refusals = [&] {
        std::vector<std::string> paths;
        for (const std::string& line : logLines(run.log)) {
            const std::string reason = ": cannot load the photograph decoders: ";
            const std::size_t at = line.find(reason);
            EXPECT_EQ(line.rfind("glimmerdale: ", 0), 0u) << line;
            EXPECT_NE(at, std::string::npos) << "unexpected line: " << line;
            // Each place's reason whole, however many fit in the line.
            EXPECT_TRUE(line.ends_with("No such file or directory")) << line;
            if (at != std::string::npos && line.find("glimmerdale-photos.so", at) != line.npos) {
                paths.push_back(line.substr(13, at - 13));
            }
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    EXPECT_TRUE(waitUntil([&] { return refusals() == refused; }, stepSeconds)) << [&] {
        std::string told;
        for (const std::string& line : logLines(run.log)) {
            told += line + "\n";
        }
        return told;
    }();
    // The red one fills the tiles, and keeps them as N goes on: nothing blue is left to come.
    double distance = 3.0;
    EXPECT_TRUE(waitUntil(
        [&] {
            return nearestHistogram(session, window.window, {histogramOf(red)}, distance) == 0 &&
                   distance < 0.4;
        },
        4 * stepSeconds))
        << "the PNG was not shown: " << distance;
    ASSERT_TRUE(pressNext(session, probed));
    ASSERT_TRUE(probed.waitForMoreFrames(10, stepSeconds)) << "the program stopped drawing";
    ASSERT_TRUE(session.xdotool({"key", "Escape"}));
    ASSERT_TRUE(waitForExit(run.process, stepSeconds));
    EXPECT_EQ(run.process.exitStatus, 0);
    EXPECT_EQ(refusals(), refused) << "a refusal was told more than once";
}

}  // namespace
