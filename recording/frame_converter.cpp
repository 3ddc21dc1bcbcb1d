#include "recording/frame_converter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

FrameConverter::~FrameConverter() {
    av_frame_free(&picture);
    av_frame_free(&source);
    sws_freeContext(scaler);
}

bool FrameConverter::open(int frameWidth, int frameHeight, int pixelFormat, std::string& error) {
    width = frameWidth;
    height = frameHeight;
    // One slice a core: at 3840 x 2160 a single thread would take most of a frame's time at 30
    // frames a second.
    scaler = sws_alloc_context();
    if (scaler != nullptr) {
        av_opt_set_int(scaler, "srcw", width, 0);
        av_opt_set_int(scaler, "srch", height, 0);
        av_opt_set_int(scaler, "src_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(scaler, "dstw", width, 0);
        av_opt_set_int(scaler, "dsth", height, 0);
        av_opt_set_int(scaler, "dst_format", pixelFormat, 0);
        av_opt_set_int(scaler, "sws_flags", SWS_BILINEAR | SWS_ACCURATE_RND, 0);
        av_opt_set_int(scaler, "threads", 0, 0);
        if (sws_init_context(scaler, nullptr, nullptr) < 0) {
            sws_freeContext(scaler);
            scaler = nullptr;
        }
    }
    picture = av_frame_alloc();
    source = av_frame_alloc();
    if (scaler == nullptr || picture == nullptr || source == nullptr) {
        error = "FFmpeg's libraries cannot convert frames of this size";
        return false;
    }
    picture->format = pixelFormat;
    picture->width = width;
    picture->height = height;
    if (av_frame_get_buffer(picture, 0) < 0) {
        error = "out of memory for a frame";
        return false;
    }
    return true;
}

void FrameConverter::convert(const std::uint8_t* bgra) {
    // The encoder may still hold the last picture; it then gets a new buffer.
    av_frame_make_writable(picture);
    // GL's bottom row first becomes the picture's top row: the rows are read from the last with a
    // negative stride.
    const int stride = width * 4;
    source->format = AV_PIX_FMT_BGRA;
    source->width = width;
    source->height = height;
    source->data[0] = const_cast<std::uint8_t*>(bgra) + std::size_t(height - 1) * stride;
    source->linesize[0] = -stride;
    sws_scale_frame(scaler, picture, source);
}
