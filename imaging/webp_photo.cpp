// The file is fed to libwebp's incremental decoder a slice at a time, so that the stop is looked
// at between slices: a slice of a lossy picture decodes in well under a millisecond. The decoder
// is asked for the centred square only, scaled down by area to the asked side, premultiplied: its
// colours are those laid over black, and its output holds side x side pixels however large the
// photograph. What libwebp keeps of the whole picture besides (every pixel of a lossless one,
// the alpha plane of a lossy one) is judged from the header before anything is decoded.
#include "imaging/webp_photo.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/photo_reasons.h"
#include "imaging/square_shrinker.h"

namespace {

// Bytes handed to the decoder between two looks at the stop.
constexpr std::size_t webpSliceBytes = 64 * 1024;

void tell(char (&reason)[photoReasonSize], const char* phrase) {
    std::snprintf(reason, sizeof reason, "%s", phrase);
}

// libwebp's status told in the program's words.
const char* statusReason(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY:
            return photoOutOfMemory;
        case VP8_STATUS_NOT_ENOUGH_DATA:
        case VP8_STATUS_SUSPENDED:
            return photoEndsEarly;
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return photoWebpUnsupported;
        default:
            return photoDamaged;
    }
}

// The bitstream of the picture to show: the file's own, or the first frame of an animation. The
// demuxer reads the chunk headers alone and points into `data`.
bool firstPicture(const std::uint8_t* data, std::size_t size, bool animated, WebPData& picture,
                  char (&reason)[photoReasonSize]) {
    picture = {data, size};
    if (!animated) {
        return true;
    }
    const WebPData file{data, size};
    WebPDemuxState state = WEBP_DEMUX_PARSING_HEADER;
    WebPDemuxer* demux = WebPDemuxPartial(&file, &state);
    WebPIterator frame{};
    const bool found = demux != nullptr && WebPDemuxGetFrame(demux, 1, &frame) != 0;
    if (found) {
        picture = frame.fragment;
        WebPDemuxReleaseIterator(&frame);
    } else {
        tell(reason, state == WEBP_DEMUX_PARSE_ERROR ? photoDamaged : photoEndsEarly);
    }
    WebPDemuxDelete(demux);
    return found;
}

// What libwebp holds of the whole picture while it decodes, beside its small row buffers.
std::uint64_t wholePictureBytes(const WebPBitstreamFeatures& features) {
    const std::uint64_t pixels = std::uint64_t(features.width) * std::uint64_t(features.height);
    if (features.format == 2) {
        return pixels * 4;  // lossless: every pixel as ARGB, for its backward references
    }
    return features.has_alpha ? pixels : 0;  // lossy: the alpha plane, when there is one
}

bool stopped(const DecodeStop* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// The premultiplied square's colours go to the shrinker row by row; their alpha is dropped.
void shrinkOutput(const WebPRGBABuffer& rgba, std::uint32_t width, std::uint32_t height,
                  SquareShrinker& shrinker, std::vector<std::uint8_t>& row) {
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = rgba.rgba + std::size_t(y) * std::size_t(rgba.stride);
        for (std::uint32_t x = 0; x < width; ++x) {
            row[x * 3] = in[x * 4];
            row[x * 3 + 1] = in[x * 4 + 1];
            row[x * 3 + 2] = in[x * 4 + 2];
        }
        shrinkRow(shrinker, y, row.data(), 0, 1, width);
    }
}

// Feeds the picture a slice at a time, looking at the stop before each.
PhotoOutcome feedSlices(WebPIDecoder* decoder, const WebPData& picture, const DecodeStop* stop,
                        char (&reason)[photoReasonSize]) {
    for (std::size_t fed = 0; fed < picture.size;) {
        if (stopped(stop)) {
            return PhotoOutcome::Abandoned;
        }
        const std::size_t slice =
            picture.size - fed < webpSliceBytes ? picture.size - fed : webpSliceBytes;
        fed += slice;
        const VP8StatusCode status = WebPIUpdate(decoder, picture.bytes, fed);
        if (status == VP8_STATUS_OK) {
            return PhotoOutcome::Made;
        }
        if (status != VP8_STATUS_SUSPENDED) {
            tell(reason, statusReason(status));
            return PhotoOutcome::Refused;
        }
    }
    tell(reason, photoEndsEarly);
    return PhotoOutcome::Refused;
}

}  // namespace

bool isWebpSignature(const std::uint8_t* data, std::size_t size) {
    return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

PhotoOutcome decodeWebpSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                              std::uint64_t pixelLimit, const DecodeStop* stop,
                              SquareShrinker& shrinker, char (&reason)[photoReasonSize]) {
    WebPBitstreamFeatures file{};
    VP8StatusCode status = WebPGetFeatures(data, size, &file);
    if (status != VP8_STATUS_OK) {
        tell(reason, statusReason(status));
        return PhotoOutcome::Refused;
    }
    if (std::uint64_t(file.width) * std::uint64_t(file.height) > pixelLimit) {
        std::snprintf(reason, sizeof reason, "%d x %d pixels is more than this program takes",
                      file.width, file.height);
        return PhotoOutcome::Refused;
    }
    WebPData picture{};
    if (!firstPicture(data, size, file.has_animation != 0, picture, reason)) {
        return PhotoOutcome::Refused;
    }
    WebPDecoderConfig config{};
    if (!WebPInitDecoderConfig(&config)) {
        tell(reason, photoWebpUnsupported);
        return PhotoOutcome::Refused;
    }
    status = WebPGetFeatures(picture.bytes, picture.size, &config.input);
    if (status != VP8_STATUS_OK) {
        tell(reason, statusReason(status));
        return PhotoOutcome::Refused;
    }
    const WebPBitstreamFeatures& features = config.input;
    // A frame larger than its canvas is refused by libwebp too; here it must not pass the cap.
    if (std::uint64_t(features.width) * std::uint64_t(features.height) > pixelLimit) {
        std::snprintf(reason, sizeof reason, "%d x %d pixels is more than this program takes",
                      features.width, features.height);
        return PhotoOutcome::Refused;
    }
    if (wholePictureBytes(features) > webpWholePictureByteLimit) {
        tell(reason, photoDecodeTooLarge);
        return PhotoOutcome::Refused;
    }
    const std::uint32_t width = std::uint32_t(features.width);
    const std::uint32_t height = std::uint32_t(features.height);
    const std::uint32_t crop = width < height ? width : height;
    // Even offsets: libwebp crops a lossy picture's halved colour on its own grid.
    config.options.use_cropping = 1;
    config.options.crop_left = int(((width - crop) / 2) & ~1u);
    config.options.crop_top = int(((height - crop) / 2) & ~1u);
    config.options.crop_width = int(crop);
    config.options.crop_height = int(crop);
    const std::uint32_t shown = crop > side ? side : crop;
    if (shown < crop) {
        config.options.use_scaling = 1;
        config.options.scaled_width = int(shown);
        config.options.scaled_height = int(shown);
    }
    config.output.colorspace = MODE_rgbA;
    std::vector<std::uint8_t> row;
    try {
        row.resize(std::size_t(shown) * 3);
    } catch (const std::bad_alloc&) {
        tell(reason, photoOutOfMemory);
        return PhotoOutcome::Refused;
    }
    if (!beginSquareShrink(shrinker, shown, shown, side)) {
        tell(reason, photoOutOfMemory);
        return PhotoOutcome::Refused;
    }
    WebPIDecoder* decoder = WebPIDecode(nullptr, 0, &config);
    if (decoder == nullptr) {
        tell(reason, photoOutOfMemory);
        return PhotoOutcome::Refused;
    }
    const PhotoOutcome outcome = feedSlices(decoder, picture, stop, reason);
    WebPIDelete(decoder);
    if (outcome == PhotoOutcome::Made) {
        shrinkOutput(config.output.u.RGBA, shown, shown, shrinker, row);
    }
    WebPFreeDecBuffer(&config.output);
    return outcome;
}
