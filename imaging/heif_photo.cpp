// libheif decodes a picture in one call and gives it whole; its tiles, its turn and its mirror
// are its own business. What it must hold for that is judged from the header before anything is
// decoded, and the picture is asked for as it is stored (its planes of luma and chroma, at their
// own depth) rather than converted to RGB, which would take a second, larger copy: the colours
// are made here a row at a time, on their way to the shrinker. The stop is looked at before the
// decode and between the rows after it; the one call itself cannot be cut short.
#include "imaging/heif_photo.h"

#include <libheif/heif.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/exif_capture_time.h"
#include "imaging/heif_boxes.h"
#include "imaging/heif_decoding.h"
#include "imaging/heif_tiles.h"
#include "imaging/photo_reasons.h"
#include "imaging/square_shrinker.h"

namespace {

void tell(char (&reason)[photoReasonSize], const char* phrase) {
    std::snprintf(reason, sizeof reason, "%s", phrase);
}

bool stopped(const DecodeStop* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

void colourRow(const HeifPlanes& planes, std::uint32_t y, std::uint32_t width, std::uint8_t* rgb) {
    for (std::uint32_t x = 0; x < width; ++x) {
        heifColourPixel(planes, x, y, rgb + std::size_t(x) * 3);
    }
}

PhotoOutcome shrinkPicture(const heif_image_handle* handle, const heif_image* image,
                           std::uint32_t side, const DecodeStop* stop, SquareShrinker& shrinker,
                           char (&reason)[photoReasonSize]) {
    const int width = heif_image_get_primary_width(image);
    const int height = heif_image_get_primary_height(image);
    HeifPlanes planes{};
    if (width <= 0 || height <= 0 || !takeHeifPlanes(handle, image, width, height, planes)) {
        tell(reason, planes.damaged ? photoDamaged : photoHeifUnsupported);
        return PhotoOutcome::Refused;
    }
    std::vector<std::uint8_t> row;
    try {
        row.resize(std::size_t(width) * 3);
    } catch (const std::bad_alloc&) {
        tell(reason, photoOutOfMemory);
        return PhotoOutcome::Refused;
    }
    if (!beginSquareShrink(shrinker, std::uint32_t(width), std::uint32_t(height), side)) {
        tell(reason, photoOutOfMemory);
        return PhotoOutcome::Refused;
    }
    // Only the rows of the centred square are coloured: the shrinker would pass the others over.
    const std::uint32_t top = shrinker.cropTop;
    for (std::uint32_t y = top; y < top + shrinker.cropSide; ++y) {
        if (stopped(stop)) {
            return PhotoOutcome::Abandoned;
        }
        colourRow(planes, y, std::uint32_t(width), row.data());
        shrinkRow(shrinker, y, row.data(), 0, 1, std::uint32_t(width));
    }
    return PhotoOutcome::Made;
}

// The primary image decoded whole by libheif.
PhotoOutcome decodeWhole(const heif_image_handle* handle, std::uint64_t pixels, bool hevc,
                         std::uint32_t side, const DecodeStop* stop, SquareShrinker& shrinker,
                         char (&reason)[photoReasonSize]) {
    PhotoOutcome outcome = PhotoOutcome::Refused;
    heif_decoding_options* options = nullptr;
    heif_image* image = nullptr;
    if (heifWholePictureBytes(pixels, heif_image_handle_get_luma_bits_per_pixel(handle),
                              heif_image_handle_has_alpha_channel(handle) != 0,
                              hevc) > heifWholePictureByteLimit) {
        tell(reason, photoDecodeTooLarge);
    } else if (stopped(stop)) {
        outcome = PhotoOutcome::Abandoned;
    } else if ((options = heif_decoding_options_alloc()) == nullptr) {
        tell(reason, photoOutOfMemory);
    } else {
        options->strict_decoding = 0;
        const heif_error error = heif_decode_image(handle, &image, heif_colorspace_undefined,
                                                   heif_chroma_undefined, options);
        if (error.code != heif_error_Ok) {
            tell(reason, heifErrorReason(error));
        } else if (stopped(stop)) {
            outcome = PhotoOutcome::Abandoned;
        } else {
            outcome = shrinkPicture(handle, image, side, stop, shrinker, reason);
        }
    }
    heif_image_release(image);
    heif_decoding_options_free(options);
    return outcome;
}

// A grid of HEVC tiles a band at a time when the file is one, else the picture whole.
PhotoOutcome decodeShown(const std::uint8_t* data, std::size_t size,
                         const heif_image_handle* handle, std::uint64_t pixels, bool hevc,
                         std::uint32_t side, const DecodeStop* stop, SquareShrinker& shrinker,
                         char (&reason)[photoReasonSize], const HeifGridProbe* probe) {
    HeifTilePlan plan;
    const HeifTileVerdict verdict = planHeifTiles(data, size, plan);
    if (verdict == HeifTileVerdict::Damaged || verdict == HeifTileVerdict::EndsEarly) {
        tell(reason, verdict == HeifTileVerdict::Damaged ? photoDamaged : photoEndsEarly);
        return PhotoOutcome::Refused;
    }
    // The shown size is libheif's own reading of the transforms; a plan that reads them
    // otherwise is left to libheif.
    if (verdict == HeifTileVerdict::Tiles && (probe == nullptr || !probe->whole) &&
        int(plan.shownWidth) == heif_image_handle_get_width(handle) &&
        int(plan.shownHeight) == heif_image_handle_get_height(handle)) {
        if (heifTileBandBytes(plan, heif_image_handle_get_luma_bits_per_pixel(handle)) >
            heifTileBandByteLimit) {
            tell(reason, photoDecodeTooLarge);
            return PhotoOutcome::Refused;
        }
        return decodeHeifTiles(data, size, plan, handle, side, stop, probe, shrinker, reason);
    }
    // libheif puts a grid or an overlay together at the size its description gives, whatever its
    // ispe says, and so every one the picture is made of.
    std::uint64_t described = 0;
    if (!largestHeifCanvasPixels(data, size, plan.boxes, described)) {
        tell(reason, photoDamaged);
        return PhotoOutcome::Refused;
    }
    pixels = described > pixels ? described : pixels;
    return decodeWhole(handle, pixels, hevc, side, stop, shrinker, reason);
}

PhotoOutcome decodePrimary(const std::uint8_t* data, std::size_t size, heif_context* context,
                           std::uint32_t side, std::uint64_t pixelLimit, const DecodeStop* stop,
                           SquareShrinker& shrinker, char (&reason)[photoReasonSize],
                           const HeifGridProbe* probe) {
    heif_image_handle* handle = nullptr;
    heif_error error = heif_context_get_primary_image_handle(context, &handle);
    if (error.code != heif_error_Ok) {
        tell(reason, heifErrorReason(error));
        return PhotoOutcome::Refused;
    }
    // The size shown, and the size stored before any crop: the larger is what gets decoded.
    const std::uint64_t width = std::uint64_t(heif_image_handle_get_width(handle));
    const std::uint64_t height = std::uint64_t(heif_image_handle_get_height(handle));
    const std::uint64_t stored = std::uint64_t(heif_image_handle_get_ispe_width(handle)) *
                                 std::uint64_t(heif_image_handle_get_ispe_height(handle));
    const std::uint64_t pixels = width * height > stored ? width * height : stored;
    PhotoOutcome outcome = PhotoOutcome::Refused;
    if (pixels > pixelLimit) {
        std::snprintf(reason, sizeof reason, "%llu x %llu pixels is more than this program takes",
                      static_cast<unsigned long long>(width),
                      static_cast<unsigned long long>(height));
    } else if (width == 0 || height == 0) {
        tell(reason, photoDamaged);
    } else {
        outcome = decodeShown(data, size, handle, pixels, isHevcBrand(data, size), side, stop,
                              shrinker, reason, probe);
    }
    heif_image_handle_release(handle);
    return outcome;
}

}  // namespace

bool heifCaptureTime(const char* path, std::int64_t& seconds) {
    // A camera's Exif block is a few kilobytes; a larger one is not read.
    constexpr std::size_t exifByteLimit = 256 * 1024;
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    bool found = false;
    if (context != nullptr &&
        heif_context_read_from_file(context, path, nullptr).code == heif_error_Ok &&
        heif_context_get_primary_image_handle(context, &handle).code == heif_error_Ok) {
        heif_item_id block = 0;
        const std::size_t size =
            heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &block, 1) == 1
                ? heif_image_handle_get_metadata_size(handle, block)
                : 0;
        // Four bytes giving where the TIFF block starts after them, then the block.
        std::vector<std::uint8_t> data(size > 4 && size <= exifByteLimit ? size : 0);
        std::uint32_t start = 0;
        if (!data.empty() &&
            heif_image_handle_get_metadata(handle, block, data.data()).code == heif_error_Ok) {
            start = std::uint32_t(data[0]) << 24 | std::uint32_t(data[1]) << 16 |
                    std::uint32_t(data[2]) << 8 | data[3];
        }
        if (!data.empty() && start < size - 4) {
            std::vector<std::uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
            payload.insert(payload.end(), data.begin() + 4 + long(start), data.end());
            found = exifBlockCaptureTime(payload.data(), payload.size(), seconds);
        }
    }
    heif_image_handle_release(handle);
    heif_context_free(context);
    return found;
}

std::uint64_t heifWholePictureBytes(std::uint64_t pixels, int lumaBits, bool alpha, bool hevc) {
    // Bytes a pixel at the decode's peak, as measured with Debian's libde265 and dav1d (bench/
    // photo_bench formats): 6 to 7 for 8-bit HEVC, 12 above 8 bits; 7 to 10 for AV1.
    const bool deep = lumaBits > 8;
    const std::uint64_t perPixel = hevc ? (deep ? 13 : 7) : (deep ? 16 : 10);
    const std::uint64_t colour = pixels * perPixel;
    return alpha ? colour + colour / 2 : colour;
}

PhotoOutcome decodeHeifSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                              std::uint64_t pixelLimit, const DecodeStop* stop,
                              SquareShrinker& shrinker, char (&reason)[photoReasonSize],
                              const HeifGridProbe* probe) {
    // libheif, as it reads the file, makes room for a picture of the size a grid's description
    // says, the alpha grid's too (a fuzzed file's 750 megapixels took it 2 GiB before any
    // refusal): every grid is judged by that size first, against the same cap.
    HeifBoxes boxes;
    HeifGridLayout layout{};
    if (readHeifBoxes(data, size, boxes)) {
        for (const HeifItem& item : boxes.items) {
            if (std::memcmp(item.type, "grid", 4) == 0 &&
                readHeifGridLayout(data, size, item, layout) &&
                std::uint64_t(layout.width) * layout.height > pixelLimit) {
                std::snprintf(reason, sizeof reason,
                              "%u x %u pixels is more than this program takes", layout.width,
                              layout.height);
                return PhotoOutcome::Refused;
            }
        }
    }
    heif_context* context = heif_context_alloc();
    if (context == nullptr) {
        tell(reason, photoOutOfMemory);
        return PhotoOutcome::Refused;
    }
    // Read where it lies: the file's bytes outlive the context.
    const heif_error error =
        heif_context_read_from_memory_without_copy(context, data, size, nullptr);
    PhotoOutcome outcome = PhotoOutcome::Refused;
    if (error.code != heif_error_Ok) {
        tell(reason, heifErrorReason(error));
    } else {
        outcome =
            decodePrimary(data, size, context, side, pixelLimit, stop, shrinker, reason, probe);
    }
    heif_context_free(context);
    return outcome;
}
