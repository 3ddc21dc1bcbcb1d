// Where a recording's frames go, one after another: a video file through FFmpeg's libraries, or
// one PNG file a frame. A sink converts each frame from what GL reads back and encodes it; it is
// written under a temporary name beside the file and given the file's name only when finished,
// so that a recording that fails leaves nothing behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "recording/recording_format.h"

struct RecordingShape {
    int width;   // pixels
    int height;  // pixels
    int framesPerSecond;
    int quality;  // constant rate factor; -1: the format's default
};

class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // One frame: width x height pixels of 4 bytes, blue, green, red and alpha, the bottom row
    // first, as glReadPixels gives them in GL_BGRA, the order a software renderer keeps them in
    // and so the cheapest to read back. False with the reason once the frame cannot be written;
    // the sink takes no more after.
    virtual bool write(const std::uint8_t* bgra, std::string& error) = 0;
    // Every frame written: the encoder is drained, the file made whole and given its name.
    virtual bool finish(std::string& error) = 0;
    // Removes whatever was written, after a failure.
    virtual void abandon() = 0;
};

// Opens the sink for path in its format, its temporary file made already, so that an unwritable
// place or a missing encoder is told before anything is drawn. Null with the reason.
std::unique_ptr<FrameSink> openFrameSink(const std::string& path, const RecordingFormat& format,
                                         const RecordingShape& shape, std::string& error);
