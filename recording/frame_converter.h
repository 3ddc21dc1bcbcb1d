// GL's rows as the recorder reads them back (BGRA, the bottom row first) to an encoder's pixels,
// through libswscale's SIMD code with one slice of the picture a core.
#pragma once

#include <cstdint>
#include <string>

struct AVFrame;
struct SwsContext;

class FrameConverter {
  public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // For frames of that size into pixels of the format (an AVPixelFormat: yuv420p by the ITU-R
    // BT.601 matrix in the limited range the stream's colour tags name, or RGB). False with the
    // reason.
    bool open(int width, int height, int pixelFormat, std::string& error);
    // Converts width x height BGRA pixels, the bottom row first, into picture, top row first.
    void convert(const std::uint8_t* bgra);

    AVFrame* picture = nullptr;  // the converted frame, made by open; its time stamp is the user's

  private:
    SwsContext* scaler = nullptr;
    AVFrame* source = nullptr;  // GL's rows, borrowed for each conversion
    int width = 0;              // pixels
    int height = 0;             // pixels
};
