// What a recording is written as, told by its file's name: the container, the codec and the
// quality a recording has unless --quality says otherwise. Knows no library: the sink that opens
// the file (recording/frame_sink.h) acts on it.
#pragma once

#include <string>

enum class RecordingContainer { Mp4, Matroska, WebM, PngFrames };

struct RecordingFormat {
    RecordingContainer container;
    const char* muxer;      // libavformat's name for the container; null for PNG frames
    const char* encoder;    // libavcodec's encoder: "libx264", "libsvtav1", "png"
    const char* codecName;  // the codec as a player names it: "h264", "av1", "png"
    int defaultQuality;     // the encoder's constant rate factor by default; 0 for PNG
    int lowestQuality;      // the largest factor the encoder takes (the worst picture)
};

// The format for a file name: .mp4 and .mkv H.264, .webm AV1, and a pattern with one whole-number
// conversion ending in .png (frames/%05d.png) PNG frames; the extension in any case. An empty
// text, or why the name is refused.
std::string chooseRecordingFormat(const std::string& path, RecordingFormat& format);

// The file of a frame, counted from 0, for a pattern that chooseRecordingFormat took.
std::string frameFileName(const std::string& pattern, long frame);
