// The file is fed to libjxl a slice at a time, so that the stop is looked at between slices; the
// pixels come out through a callback, a stretch of a row at a time, straight to the shrinker, so
// that no output picture is ever held. What libjxl keeps of the whole frame as it decodes it is
// judged from the header before anything is decoded.
#include "imaging/jxl_photo.h"

#include <jxl/decode.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/photo_reasons.h"
#include "imaging/square_shrinker.h"

namespace {

// Bytes handed to the decoder between two looks at the stop.
constexpr std::size_t jxlSliceBytes = 64 * 1024;

void tell(char (&reason)[photoReasonSize], const char* phrase) {
    std::snprintf(reason, sizeof reason, "%s", phrase);
}

bool stopped(const DecodeStop* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// What the pixel callback needs: where the rows go and how they come.
struct JxlRows {
    SquareShrinker* shrinker;
    std::vector<std::uint8_t> rgb;  // one stretch of a row laid over black
    unsigned channels;              // in each pixel given: 2 grey and alpha, 4 colour and alpha
    bool premultiplied;             // the colours are laid over black already
};

void takeRow(void* opaque, std::size_t x, std::size_t y, std::size_t count, const void* pixels) {
    JxlRows& rows = *static_cast<JxlRows*>(opaque);
    const std::uint8_t* in = static_cast<const std::uint8_t*>(pixels);
    const unsigned channels = rows.channels;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = in + i * channels;
        const unsigned alpha = rows.premultiplied ? 255 : p[channels - 1];
        for (unsigned c = 0; c < 3; ++c) {
            const unsigned value = channels == 2 ? p[0] : p[c];
            rows.rgb[i * 3 + c] = std::uint8_t((value * alpha + 127) / 255);
        }
    }
    shrinkRow(*rows.shrinker, std::uint32_t(y), rows.rgb.data(), std::uint32_t(x), 1,
              std::uint32_t(count));
}

// What libjxl holds of the whole frame as it decodes, at its peak: each channel of every pixel as
// a 32-bit float and its other stores, 16 bytes a pixel for the colours as measured with
// Debian's libjxl (bench/photo_bench formats), 4 more for the alpha.
std::uint64_t wholeFrameBytes(const JxlBasicInfo& info) {
    const std::uint64_t pixels = std::uint64_t(info.xsize) * std::uint64_t(info.ysize);
    return pixels * (16 + (info.alpha_bits > 0 ? 4 : 0));
}

// Judges the header and, once it passes, sets the shrinker up for the picture as it stands.
bool takeBasicInfo(JxlDecoder* decoder, std::uint32_t side, std::uint64_t pixelLimit,
                   SquareShrinker& shrinker, JxlRows& rows, char (&reason)[photoReasonSize]) {
    JxlBasicInfo info{};
    if (JxlDecoderGetBasicInfo(decoder, &info) != JXL_DEC_SUCCESS) {
        tell(reason, photoDamaged);
        return false;
    }
    if (std::uint64_t(info.xsize) * std::uint64_t(info.ysize) > pixelLimit) {
        std::snprintf(reason, sizeof reason, "%u x %u pixels is more than this program takes",
                      info.xsize, info.ysize);
        return false;
    }
    if (wholeFrameBytes(info) > jxlWholePictureByteLimit) {
        tell(reason, photoDecodeTooLarge);
        return false;
    }
    // Orientations 5 to 8 turn the picture a quarter: its rows come out as long as it is high.
    const bool quarterTurned = info.orientation >= JXL_ORIENT_TRANSPOSE;
    const std::uint32_t width = quarterTurned ? info.ysize : info.xsize;
    const std::uint32_t height = quarterTurned ? info.xsize : info.ysize;
    rows.channels = info.num_color_channels == 1 ? 2 : 4;
    rows.premultiplied = info.alpha_bits > 0 && info.alpha_premultiplied;
    try {
        rows.rgb.resize(std::size_t(width) * 3);
    } catch (const std::bad_alloc&) {
        tell(reason, photoOutOfMemory);
        return false;
    }
    if (!beginSquareShrink(shrinker, width, height, side)) {
        tell(reason, photoOutOfMemory);
        return false;
    }
    return true;
}

// Feeds the next slice, with what the decoder has not yet taken of the last one; false when the
// whole file was given already, and only that is given again.
bool feedMore(JxlDecoder* decoder, const std::uint8_t* data, std::size_t size, std::size_t& fed) {
    const std::size_t from = fed - JxlDecoderReleaseInput(decoder);
    const bool more = fed < size;
    fed = size - fed < jxlSliceBytes ? size : fed + jxlSliceBytes;
    JxlDecoderSetInput(decoder, data + from, fed - from);
    return more;
}

PhotoOutcome runDecoder(JxlDecoder* decoder, const std::uint8_t* data, std::size_t size,
                        std::uint32_t side, std::uint64_t pixelLimit, const DecodeStop* stop,
                        SquareShrinker& shrinker, char (&reason)[photoReasonSize]) {
    if (JxlDecoderSubscribeEvents(decoder, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) !=
        JXL_DEC_SUCCESS) {
        tell(reason, photoOutOfMemory);
        return PhotoOutcome::Refused;
    }
    JxlRows rows{&shrinker, {}, 4, false};
    std::size_t fed = 0;
    bool closed = false;  // the decoder was told that the whole file has come
    feedMore(decoder, data, size, fed);
    for (;;) {
        if (stopped(stop)) {
            return PhotoOutcome::Abandoned;
        }
        switch (JxlDecoderProcessInput(decoder)) {
            case JXL_DEC_NEED_MORE_INPUT:
                // A box that runs to the end of the file is only whole once the decoder knows
                // that nothing more will come; a file cut short then fails as it comes.
                if (!feedMore(decoder, data, size, fed)) {
                    if (closed) {
                        tell(reason, photoEndsEarly);
                        return PhotoOutcome::Refused;
                    }
                    JxlDecoderCloseInput(decoder);
                    closed = true;
                }
                break;
            case JXL_DEC_BASIC_INFO:
                if (!takeBasicInfo(decoder, side, pixelLimit, shrinker, rows, reason)) {
                    return PhotoOutcome::Refused;
                }
                break;
            case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
                const JxlPixelFormat format{rows.channels, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
                if (JxlDecoderSetImageOutCallback(decoder, &format, takeRow, &rows) !=
                    JXL_DEC_SUCCESS) {
                    tell(reason, photoJxlUnsupported);
                    return PhotoOutcome::Refused;
                }
                break;
            }
            case JXL_DEC_FULL_IMAGE:
            case JXL_DEC_SUCCESS:
                // The first frame is the picture; the rest of an animation is never decoded.
                return PhotoOutcome::Made;
            default:
                tell(reason, closed ? photoEndsEarly : photoDamaged);
                return PhotoOutcome::Refused;
        }
    }
}

}  // namespace

PhotoOutcome decodeJxlSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                             std::uint64_t pixelLimit, const DecodeStop* stop,
                             SquareShrinker& shrinker, char (&reason)[photoReasonSize]) {
    JxlDecoder* decoder = JxlDecoderCreate(nullptr);
    if (decoder == nullptr) {
        tell(reason, photoOutOfMemory);
        return PhotoOutcome::Refused;
    }
    const PhotoOutcome outcome =
        runDecoder(decoder, data, size, side, pixelLimit, stop, shrinker, reason);
    JxlDecoderDestroy(decoder);
    return outcome;
}
