// The real program records with no display: each container's file as Debian's ffprobe and ffmpeg
// read it, held frame by frame to the offscreen render of the same frame; PNG frames identical to
// the renders and the same for the same seed; a recording ended by a signal that still plays;
// every failure's one line and no file left; photographs seen in a recording.
#include <GL/gl.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "effects/create_effect.h"
#include "effects/photo_zoom_effect.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "support/frame_capture.h"
#include "support/manual_clock.h"
#include "support/offscreen_gl.h"
#include "support/photo_fixtures.h"
#include "support/png_file.h"
#include "support/rgb_image.h"

namespace {

constexpr int width = 320;
constexpr int height = 240;
constexpr int framesPerSecond = 30;
constexpr int seconds = 2;
constexpr int frameCount = framesPerSecond * seconds;
constexpr unsigned seed = 11;
constexpr std::size_t frameBytes = std::size_t(width) * height * 3;
// Mean difference, of 255, of a frame's ring against its mirror image across a wedge edge, each
// smoothed by a 5 x 5 box: the renders themselves come to 4.1 at 320 x 240 along edges whose
// copies meet at a slant to the pixel grid, and coding adds a little; an axis between two edges
// gives 35 and more.
constexpr int symmetryBlur = 2;
constexpr double symmetricMost = 6.0;

struct Outcome {
    int status;          // exit status; -1 when the program did not exit
    std::string errors;  // everything on standard error
};

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Starts the program with no display to reach, standard error into errorsPath; a file size
// limit, when given, stands for a full disk (SIGXFSZ ignored, as a full disk sends none).
pid_t startProgram(const std::vector<std::string>& arguments, const std::string& errorsPath,
                   rlim_t fileSizeLimit = 0) {
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    std::FILE* errors = std::freopen(errorsPath.c_str(), "w", stderr);
    std::freopen("/dev/null", "w", stdout);
    if (errors == nullptr) {
        _exit(127);
    }
    if (fileSizeLimit > 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(GLIMMERDALE_PROGRAM));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(GLIMMERDALE_PROGRAM, argv.data());
    _exit(127);
}

Outcome finishProgram(pid_t child, const std::string& errorsPath) {
    int status = 0;
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(errorsPath)};
}

// What a command prints on its standard output.
std::string commandOutput(const std::string& command) {
    std::string output;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    pclose(pipe);
    return output;
}

// ffprobe's words on the video stream and the file, as "key=value" lines.
std::string probe(const std::string& path) {
    return commandOutput(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,width,height,pix_fmt,nb_read_frames:format=duration "
        "-of default=noprint_wrappers=1 '" +
        path + "' 2>&1");
}

// Every frame ffmpeg decodes from the file, in their order, as 8-bit RGB rows top first.
std::vector<std::vector<std::uint8_t>> decodedFrames(const std::string& path) {
    const std::string bytes =
        commandOutput("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
    std::vector<std::vector<std::uint8_t>> frames;
    for (std::size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
        frames.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + frameBytes));
    }
    return frames;
}

// The types of an MP4 file's top-level boxes in their order, up to the frames' own.
std::vector<std::string> topLevelBoxes(const std::string& path) {
    const std::string bytes = readText(path);
    std::vector<std::string> types;
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        std::uint32_t size = 0;
        for (int i = 0; i < 4; ++i) {
            size = size << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
        }
        types.push_back(bytes.substr(at + 4, 4));
        if (size < 8 || types.back() == "mdat") {
            break;
        }
        at += size;
    }
    return types;
}

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double squares = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        squares += d * d;
    }
    const double mean = squares / double(a.size());
    return mean == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

// The recording's frames drawn here as the program draws them: a new scene with the seed, frame i
// at i / fps seconds, at the full size, read back top row first. wedgeDegrees: the symmetry shown.
struct Renders {
    std::vector<std::vector<std::uint8_t>> frames;
    double wedgeDegrees = 0.0;
};

Renders renderFrames(int count, bool wedgeOnce = false) {
    Renders renders;
    OffscreenGL gl = {};
    if (!createOffscreenGL(gl, width, height, 0)) {
        return renders;
    }
    fixSceneSeed(seed);
    useManualClock(framesPerSecond, 0);
    symmetryTransition = {};
    lastSymmetrySwitch = 0.0f;
    {
        Scene scene(width, height, createEffect);
        scene.setRenderScale(1.0f);
        scene.wedge.chosen = wedgeOnce;
        renders.wedgeDegrees = scene.current->wedgeAngle;
        for (int i = 0; i < count; ++i) {
            setManualCount(i);
            scene.draw(mirrorsRequested);
            renders.frames.emplace_back();
            readFrame(width, height, renders.frames.back());
        }
        for (Picture& picture : currentEffect->pictures) {
            glDeleteTextures(1, &picture.texture);
        }
    }
    useMonotonicClock();
    destroyOffscreenGL(gl);
    return renders;
}

class RecorderProgram : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { renders = renderFrames(frameCount); }

    void SetUp() override {
        ASSERT_EQ(renders.frames.size(), std::size_t(frameCount));
        char name[] = "/tmp/recorder_program_test_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        errorsPath = folder + ".errors";
    }

    void TearDown() override {
        std::system(("rm -rf '" + folder + "' '" + errorsPath + "'").c_str());
    }

    Outcome record(std::vector<std::string> arguments, rlim_t fileSizeLimit = 0) {
        return finishProgram(startProgram(arguments, errorsPath, fileSizeLimit), errorsPath);
    }

    std::vector<std::string> recordingOf(const std::string& file) const {
        return {"--record", file,        "--size", "320x240", "--fps",
                "30",       "--seconds", "2",      "--seed",  std::to_string(seed)};
    }

    // Every entry of a folder, hidden ones too, in name order.
    static std::vector<std::string> entries(const std::string& path) {
        std::vector<std::string> names;
        if (DIR* listing = opendir(path.c_str())) {
            while (dirent* entry = readdir(listing)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..") {
                    names.push_back(name);
                }
            }
            closedir(listing);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static inline Renders renders;
    std::string folder;
    std::string errorsPath;
};

TEST_F(RecorderProgram, EachContainerHoldsTheRendersFrameByFrame) {
    struct ContainerCase {
        const char* name;
        const char* codec;
    };
    const ContainerCase cases[] = {
        {"clip.mp4", "h264"}, {"clip.mkv", "h264"}, {"clip.webm", "av1"}};
    for (const ContainerCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        const Outcome outcome = record(recordingOf(path));
        ASSERT_EQ(outcome.status, 0) << outcome.errors;
        // Not a terminal: nothing but the summary.
        const std::string summary = "glimmerdale: recorded 60 frames, 320x240, 2.0 s of video in ";
        const std::string end = "x real time): " + path + "\n";
        EXPECT_EQ(outcome.errors.substr(0, summary.size()), summary) << outcome.errors;
        EXPECT_GE(outcome.errors.size(), end.size());
        EXPECT_EQ(outcome.errors.substr(outcome.errors.size() -
                                        std::min(end.size(), outcome.errors.size())),
                  end);
        EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1);
        EXPECT_EQ(entries(folder), std::vector<std::string>{c.name});
        const std::string probed = probe(path);
        EXPECT_NE(probed.find(std::string("codec_name=") + c.codec + "\n"), std::string::npos)
            << probed;
        EXPECT_NE(probed.find("width=320\nheight=240\n"), std::string::npos) << probed;
        EXPECT_NE(probed.find("pix_fmt=yuv420p\n"), std::string::npos) << probed;
        EXPECT_NE(probed.find("nb_read_frames=60\n"), std::string::npos) << probed;
        EXPECT_NE(probed.find("duration=2.0"), std::string::npos) << probed;

        if (std::string(c.name).ends_with(".mp4")) {
            EXPECT_EQ(topLevelBoxes(path),
                      (std::vector<std::string>{"ftyp", "moov", "free", "mdat"}))
                << "the index before the frames, for a player that reads the file as it comes";
        }
        const std::vector<std::vector<std::uint8_t>> frames = decodedFrames(path);
        ASSERT_EQ(frames.size(), std::size_t(frameCount));
        const Ring ring = {4.0, renders.wedgeDegrees, 1.5};
        const int copies = int(std::lround(360.0 / renders.wedgeDegrees));
        for (int i = 0; i < frameCount; ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            EXPECT_GE(psnr(frames[std::size_t(i)], renders.frames[std::size_t(i)]), 30.0);
            if (i % 15 != 0) {
                continue;
            }
            const RgbImage image =
                smoothedFrame(frames[std::size_t(i)], width, height, symmetryBlur);
            for (int k = 0; k < copies; ++k) {
                const double edge = 270.0 + k * renders.wedgeDegrees;
                EXPECT_LT(mirrorDifference(image, ring, edge), symmetricMost)
                    << "mirror across edge " << k;
                // The measure sees a frame that is not mirrored there: an axis between the edges.
                EXPECT_GT(mirrorDifference(image, ring, edge + 0.37 * renders.wedgeDegrees),
                          4 * symmetricMost)
                    << "between edges " << k << " and " << k + 1;
            }
        }
        // A frame is told from its neighbours: the comparison is by index, not by a frame that
        // looks alike.
        EXPECT_LT(psnr(frames[30], renders.frames[45]), psnr(frames[30], renders.frames[30]));
        unlink(path.c_str());
    }
}

TEST_F(RecorderProgram, PngFramesAreTheRendersAndTheSameForTheSameSeed) {
    ASSERT_EQ(mkdir((folder + "/a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder + "/b").c_str(), 0755), 0);
    for (const char* run : {"a", "b"}) {
        const Outcome outcome = record(recordingOf(folder + "/" + run + "/%05d.png"));
        ASSERT_EQ(outcome.status, 0) << outcome.errors;
    }
    const std::vector<std::string> files = entries(folder + "/a");
    ASSERT_EQ(files.size(), std::size_t(frameCount));
    EXPECT_EQ(files.front(), "00000.png");
    EXPECT_EQ(files.back(), "00059.png");
    EXPECT_EQ(entries(folder + "/b"), files);
    for (int i = 0; i < frameCount; ++i) {
        SCOPED_TRACE(files[std::size_t(i)]);
        const std::string a = folder + "/a/" + files[std::size_t(i)];
        EXPECT_EQ(readText(a), readText(folder + "/b/" + files[std::size_t(i)]));
        RgbImage image;
        ASSERT_TRUE(decodePng(a, image));
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
        std::vector<std::uint8_t> bytes(image.pixels.begin(), image.pixels.end());
        EXPECT_TRUE(bytes == renders.frames[std::size_t(i)]) << "not the render's pixels";
    }
}

// With --wedge-once the recording's frames are the renders of the wedge drawn once, pixel for
// pixel, which the frames of every copy are not.
TEST_F(RecorderProgram, WithWedgeOnceThePngFramesAreTheRendersOfTheWedgeDrawnOnce) {
    const Renders once = renderFrames(frameCount, true);
    ASSERT_EQ(once.frames.size(), std::size_t(frameCount));
    std::vector<std::string> arguments = recordingOf(folder + "/%05d.png");
    arguments.push_back("--wedge-once");
    const Outcome outcome = record(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    ASSERT_EQ(entries(folder).size(), std::size_t(frameCount));
    int unlikeEveryCopy = 0;
    for (int i = 0; i < frameCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/%05d.png", i);
        SCOPED_TRACE(name);
        RgbImage image;
        ASSERT_TRUE(decodePng(folder + name, image));
        ASSERT_EQ(image.width, width);
        ASSERT_EQ(image.height, height);
        std::vector<std::uint8_t> bytes(image.pixels.begin(), image.pixels.end());
        EXPECT_TRUE(bytes == once.frames[std::size_t(i)]) << "not the wedge drawn once";
        unlikeEveryCopy += bytes != renders.frames[std::size_t(i)] ? 1 : 0;
    }
    EXPECT_GT(unlikeEveryCopy, frameCount / 2) << "the frames of every copy were recorded";
}

// A long recording ended by SIGINT or SIGTERM once it is under way: the file is whole and plays,
// with the frames made so far.
TEST_F(RecorderProgram, ARecordingEndedByASignalPlays) {
    struct SignalCase {
        const char* name;
        int signal;
    };
    for (const SignalCase& c : {SignalCase{"long.mp4", SIGINT}, SignalCase{"long.webm", SIGTERM}}) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        std::vector<std::string> arguments = recordingOf(path);
        arguments[7] = "3600";  // an hour at 30 frames a second: far from done when stopped
        const pid_t child = startProgram(arguments, errorsPath);
        // Under way once the hidden file beside the recording has taken some frames.
        for (int look = 0; look < 600; ++look) {
            struct stat status;
            const std::vector<std::string> names = entries(folder);
            if (!names.empty() && stat((folder + "/" + names[0]).c_str(), &status) == 0 &&
                status.st_size > 60000) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(child, c.signal);
        const Outcome outcome = finishProgram(child, errorsPath);
        EXPECT_EQ(outcome.status, 0) << outcome.errors;
        EXPECT_NE(outcome.errors.find("(stopped by a signal)"), std::string::npos)
            << outcome.errors;
        EXPECT_EQ(entries(folder), std::vector<std::string>{c.name});
        EXPECT_EQ(commandOutput("ffmpeg -v error -i '" + path + "' -f null - 2>&1"), "")
            << "the file decodes without an error";
        const std::string probed = probe(path);
        const std::size_t at = probed.find("nb_read_frames=");
        ASSERT_NE(at, std::string::npos) << probed;
        const long frames = std::atol(probed.c_str() + at + 15);
        EXPECT_GT(frames, 0);
        EXPECT_LT(frames, 3600L * 30);
        unlink(path.c_str());
    }
}

TEST_F(RecorderProgram, EachFailureSaysItsLineAndLeavesNoFile) {
    struct FailureCase {
        std::vector<std::string> arguments;
        rlim_t fileSizeLimit;
        int status;
        std::string line;  // the first line of standard error
    };
    const std::string f = folder + "/";
    std::vector<std::string> quality = recordingOf(f + "clip.mp4");
    quality.insert(quality.end(), {"--quality", "60"});
    const FailureCase cases[] = {
        {recordingOf(f + "clip.avi"), 0, 1,
         "glimmerdale: cannot tell what to record from the name " + f +
             "clip.avi: it ends in .mp4, .mkv, .webm, or is a pattern such as frames/%05d.png"},
        {recordingOf(f + "missing/clip.mp4"), 0, 1,
         "glimmerdale: cannot write " + f + "missing/clip.mp4: No such file or directory"},
        {recordingOf(f + "missing/%05d.png"), 0, 1,
         "glimmerdale: cannot write " + f + "missing/00000.png: No such file or directory"},
        {recordingOf(f + "clip.mp4"), 20000, 1,
         "glimmerdale: cannot write " + f + "clip.mp4: File too large"},
        {recordingOf(f + "clip.webm"), 20000, 1,
         "glimmerdale: cannot write " + f + "clip.webm: File too large"},
        {recordingOf(f + "%05d.png"), 20000, 1,
         "glimmerdale: cannot write " + f + "00000.png: File too large"},
        {{"--record", f + "clip.mp4", "--size", "321x240"},
         0,
         2,
         "glimmerdale: --size 321x240: a recording's size is WIDTHxHEIGHT, even numbers from 64 "
         "to 8192"},
        {quality, 0, 2, "glimmerdale: --quality 60: h264 takes a quality from 0 to 51"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.line);
        const Outcome outcome = record(c.arguments, c.fileSizeLimit);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.errors.substr(0, outcome.errors.find('\n')), c.line);
        if (c.status == 1) {
            EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1)
                << outcome.errors;
        }
        EXPECT_EQ(entries(folder), std::vector<std::string>{});
    }
}

// Twelve hue bins of the pixels bright and coloured enough to have a hue, summing to 1.
std::array<double, 12> hueHistogram(const std::vector<std::uint8_t>& rgb) {
    std::array<double, 12> bins{};
    double counted = 0.0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const double r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        const double high = std::max({r, g, b}), low = std::min({r, g, b});
        if (high < 24.0 || high - low < 12.0) {
            continue;
        }
        double hue = high == r   ? std::fmod((g - b) / (high - low) + 6.0, 6.0)
                     : high == g ? (b - r) / (high - low) + 2.0
                                 : (r - g) / (high - low) + 4.0;
        bins[std::size_t(std::min(11, int(hue * 2.0)))] += 1.0;
        counted += 1.0;
    }
    for (double& bin : bins) {
        bin = counted > 0.0 ? bin / counted : 0.0;
    }
    return bins;
}

double greenShare(const std::vector<std::uint8_t>& rgb) {
    const std::array<double, 12> bins = hueHistogram(rgb);
    return bins[3] + bins[4] + bins[5] + bins[6];
}

// Photographs of greens, the hues the built-in pictures hardly have: the recording shows them.
TEST_F(RecorderProgram, ARecordingOfPhotographsShowsTheirHues) {
    const std::string photos = folder + "/photos";
    ASSERT_EQ(mkdir(photos.c_str(), 0755), 0);
    const Rgba greens[] = {
        {40, 200, 60, 255}, {90, 220, 40, 255}, {30, 160, 110, 255}, {60, 240, 90, 255}};
    for (int i = 0; i < 4; ++i) {
        const Rgba& g = greens[i];
        const RgbaPicture picture = quarteredPicture(256, 256, {g, g, g, g});
        ASSERT_TRUE(writeFileBytes(photos + "/green" + std::to_string(i) + ".jpg",
                                   encodePhotoJpeg(picture, JpegOptions{})));
    }
    std::vector<std::string> arguments = recordingOf(folder + "/photos.mp4");
    arguments.push_back(photos);
    const Outcome outcome = record(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.errors;
    const std::vector<std::vector<std::uint8_t>> frames = decodedFrames(folder + "/photos.mp4");
    ASSERT_EQ(frames.size(), std::size_t(frameCount));
    for (int i : {0, 30, 59}) {
        EXPECT_GT(greenShare(frames[std::size_t(i)]), 0.95) << "frame " << i;
        EXPECT_LT(greenShare(renders.frames[std::size_t(i)]), 0.25)
            << "the built-in pictures' frame " << i;
    }
}

double blueShare(const std::vector<std::uint8_t>& rgb) {
    const std::array<double, 12> bins = hueHistogram(rgb);
    return bins[7] + bins[8] + bins[9];
}

// Fifty seconds at two frames a second: the fifth photograph, blue after four greens in the order
// of their names, comes in as the last tile restarts after 30 s and fills the view by the end. Its
// texture is made a piece a frame and each frame that asks the supply for it waits until the worker
// has it, so two runs with the same seed give the same files byte for byte, the change of
// photograph included.
TEST_F(RecorderProgram, TheSameSeedGivesTheSameFramesAcrossAChangeOfPhotograph) {
    const std::string photos = folder + "/photos";
    ASSERT_EQ(mkdir(photos.c_str(), 0755), 0);
    const Rgba hues[] = {{40, 200, 60, 255},
                         {90, 220, 40, 255},
                         {30, 160, 110, 255},
                         {60, 240, 90, 255},
                         {40, 60, 230, 255}};
    for (int i = 0; i < 5; ++i) {
        const Rgba& h = hues[i];
        const RgbaPicture picture = quarteredPicture(512, 512, {h, h, h, h});
        ASSERT_TRUE(writeFileBytes(photos + "/photo" + std::to_string(i) + ".jpg",
                                   encodePhotoJpeg(picture, JpegOptions{})));
    }
    for (const char* run : {"a", "b"}) {
        ASSERT_EQ(mkdir((folder + "/" + run).c_str(), 0755), 0);
        const Outcome outcome =
            record({"--record", folder + "/" + run + "/%03d.png", "--size", "96x64", "--fps", "2",
                    "--seconds", "50", "--seed", "3", "--order", "name", photos});
        ASSERT_EQ(outcome.status, 0) << outcome.errors;
    }
    const std::vector<std::string> files = entries(folder + "/a");
    ASSERT_EQ(files.size(), 100u);
    ASSERT_EQ(entries(folder + "/b"), files);
    for (const std::string& file : files) {
        EXPECT_EQ(readText(folder + "/a/" + file), readText(folder + "/b/" + file)) << file;
    }
    RgbImage first;
    RgbImage last;
    ASSERT_TRUE(decodePng(folder + "/a/" + files.front(), first));
    ASSERT_TRUE(decodePng(folder + "/a/" + files.back(), last));
    EXPECT_LT(blueShare(std::vector<std::uint8_t>(first.pixels.begin(), first.pixels.end())), 0.01);
    EXPECT_GT(blueShare(std::vector<std::uint8_t>(last.pixels.begin(), last.pixels.end())), 0.9);
}

// On a terminal the progress line is rewritten in place, the last time at 100%, and the summary
// follows it on a line of its own.
TEST_F(RecorderProgram, OnATerminalTheProgressLineIsRewrittenInPlace) {
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("DISPLAY");
        const std::vector<std::string> arguments = recordingOf(folder + "/clip.mkv");
        std::vector<char*> argv = {const_cast<char*>(GLIMMERDALE_PROGRAM)};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(GLIMMERDALE_PROGRAM, argv.data());
        _exit(127);
    }
    std::string shown;
    char buffer[1024];
    for (ssize_t n; (n = read(terminal, buffer, sizeof buffer)) > 0;) {
        shown.append(buffer, std::size_t(n));
    }
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << shown;
    const std::string last = "\r100%  60/60 frames  ";
    const std::size_t at = shown.rfind(last);
    ASSERT_NE(at, std::string::npos) << shown;
    // Every progress line begins at the line's start and clears what a longer one left; the
    // summary alone ends a line.
    const std::size_t summary =
        shown.find("glimmerdale: recorded 60 frames, 320x240, 2.0 s of video in ");
    ASSERT_NE(summary, std::string::npos) << shown;
    EXPECT_LT(at, summary);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
    EXPECT_GT(shown.find('\n'), summary);
    EXPECT_NE(shown.find(" frames/s  ", at), std::string::npos);
    EXPECT_NE(shown.find(" left\033[K", at), std::string::npos);
}

}  // namespace
