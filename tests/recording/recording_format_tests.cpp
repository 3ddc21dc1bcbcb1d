// The container and codec a recording's name asks for, the files of a PNG pattern, and the lines
// a recording shows.
#include <gtest/gtest.h>

#include <string>

#include "recording/progress_line.h"
#include "recording/recording_format.h"

namespace {

// Names, frame numbers and progress figures go in, and the text or fields that come back are
// compared with expected values. chooseRecordingFormat fills the caller's RecordingFormat and
// returns an empty string when it takes the name, or a refusal text when it does not. A PNG
// pattern it takes keeps its number unexpanded, and frameFileName later turns pattern and frame
// into one file name. The progress functions get elapsed seconds as an argument, so their lines
// can be compared exactly.
struct NameCase {
    const char* path;
    bool taken;
    RecordingContainer container;  // when taken
    const char* codecName;         // when taken
};

TEST(RecordingFormat, TheNameSaysTheContainerAndTheCodec) {
    // Case does not matter in the ending, and only the last ending counts, so clip.mp4.part is
    // refused. A doubled percent sign is a literal one, which leaves 100%%-%04d.png with a single
    // number.
    const NameCase cases[] = {
        {"clip.mp4", true, RecordingContainer::Mp4, "h264"},
        {"/tmp/party/Clip.MP4", true, RecordingContainer::Mp4, "h264"},
        {"clip.mkv", true, RecordingContainer::Matroska, "h264"},
        {"wall.webm", true, RecordingContainer::WebM, "av1"},
        {"frames/%05d.png", true, RecordingContainer::PngFrames, "png"},
        {"frames/shot-%d.PNG", true, RecordingContainer::PngFrames, "png"},
        {"100%%-%04d.png", true, RecordingContainer::PngFrames, "png"},
        {"clip.avi", false, {}, nullptr},
        {"clip", false, {}, nullptr},
        {"clip.mp4.part", false, {}, nullptr},
        {"frames/", false, {}, nullptr},
        {"", false, {}, nullptr},
        {"frames.png", false, {}, nullptr},          // one file, not a pattern of frames
        {"frames/%05d.jpg", false, {}, nullptr},     // a pattern, but not of PNG files
        {"frames/%05d-%d.png", false, {}, nullptr},  // two numbers
        {"frames/%s.png", false, {}, nullptr},       // not a number
        {"run%d/frame.png", false, {}, nullptr},     // the number in the folder
        {"frames/%5.png", false, {}, nullptr},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.path);
        RecordingFormat format = {};
        const std::string refusal = chooseRecordingFormat(c.path, format);
        EXPECT_EQ(refusal.empty(), c.taken) << refusal;
        if (c.taken) {
            EXPECT_EQ(format.container, c.container);
            // Compares characters, as EXPECT_EQ on two C strings would compare their addresses.
            EXPECT_STREQ(format.codecName, c.codecName);
        } else {
            EXPECT_NE(refusal.find(c.path), std::string::npos) << "the refusal names the file";
        }
    }
}

TEST(RecordingFormat, EveryVideoFormatHasADefaultQualityWithinItsEncodersRange) {
    for (const char* path : {"a.mp4", "a.mkv", "a.webm"}) {
        SCOPED_TRACE(path);
        RecordingFormat format = {};
        // Stops the test on a refusal, because the fields read below count only for a name that
        // was taken.
        ASSERT_EQ(chooseRecordingFormat(path, format), "");
        EXPECT_GT(format.defaultQuality, 0);
        // lowestQuality is the upper end in number, so the default lies from 1 up to and including
        // it.
        EXPECT_LE(format.defaultQuality, format.lowestQuality);
        EXPECT_NE(format.muxer, nullptr);
    }
}

TEST(RecordingFormat, APatternsFramesAreCountedFromZeroWithTheWidthAsked) {
    struct FileCase {
        const char* pattern;
        long frame;
        const char* file;
    };
    // The width is a minimum: 1799 gets one leading zero, while 123456 keeps all six digits.
    // Without the 0 flag the padding is spaces.
    const FileCase cases[] = {
        {"frames/%05d.png", 0, "frames/00000.png"},
        {"frames/%05d.png", 1799, "frames/01799.png"},
        {"frames/%05d.png", 123456, "frames/123456.png"},
        {"f%d.png", 42, "f42.png"},
        {"a%%b/%3d.png", 7, "a%b/  7.png"},
        {"100%%-%04d.png", 12, "100%-0012.png"},
    };
    for (const FileCase& c : cases) {
        EXPECT_EQ(frameFileName(c.pattern, c.frame), c.file) << c.pattern << " " << c.frame;
    }
}

TEST(ProgressLine, SaysThePercentTheFramesTheRateAndTheTimeLeft) {
    struct LineCase {
        RecordingProgress progress;
        const char* line;
    };
    // With no time elapsed there is no rate to divide by, so the time left is dashes. The percent
    // is cut, not rounded: 1799 of 1800 is 99.94 and shows 99. In the last row 107970 frames
    // remain at 10 a second, which is 10797 seconds, or 2:59:57.
    const LineCase cases[] = {
        {{0, 1800, 0.0}, "  0%  0/1800 frames  0.0 frames/s  -:-- left"},
        {{900, 1800, 10.0}, " 50%  900/1800 frames  90.0 frames/s  0:10 left"},
        {{1799, 1800, 20.0}, " 99%  1799/1800 frames  90.0 frames/s  0:00 left"},
        {{1800, 1800, 20.0}, "100%  1800/1800 frames  90.0 frames/s  0:00 left"},
        {{30, 108000, 3.0}, "  0%  30/108000 frames  10.0 frames/s  2:59:57 left"},
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(progressLine(c.progress), c.line);
    }
}

TEST(ProgressLine, TheSummarySaysFramesSizeVideoAndWallTime) {
    // 1800 frames at 30 a second are 60.0 s of video, and 60.0 / 20.0 gives 3.00x.
    EXPECT_EQ(summaryLine(1800, 1920, 1080, 30, 20.0, "out.mp4"),
              "recorded 1800 frames, 1920x1080, 60.0 s of video in 20.0 s (3.00x real time): "
              "out.mp4");
    EXPECT_EQ(summaryLine(45, 320, 240, 30, 3.0, "f/%05d.png"),
              "recorded 45 frames, 320x240, 1.5 s of video in 3.0 s (0.50x real time): "
              "f/%05d.png");
}

}  // namespace
