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

#include "imaging/photo_reasons.h"
#include "imaging/square_shrinker.h"

namespace {

void tell(char (&reason)[photoReasonSize], const char* phrase) {
    std::snprintf(reason, sizeof reason, "%s", phrase);
}

// libheif's error told in the program's words.
const char* errorReason(const heif_error& error) {
    switch (error.code) {
        case heif_error_Memory_allocation_error:
            return photoOutOfMemory;
        case heif_error_Unsupported_filetype:
        case heif_error_Unsupported_feature:
            return photoHeifUnsupported;
        case heif_error_Invalid_input:
            return error.subcode == heif_suberror_End_of_data ? photoEndsEarly : photoDamaged;
        default:
            return photoDamaged;
    }
}

bool stopped(const DecodeStop* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// One plane of the decoded picture: its samples, their depth and how much smaller than the
// picture it is (chroma halved across, and down too for 4:2:0).
struct Plane {
    const std::uint8_t* samples;  // rows top first, `stride` bytes apart
    int stride;                   // bytes
    int bits;                     // significant bits a sample: 8 stored in a byte, more in two
    int shiftX, shiftY;           // log2 of the subsampling across and down
};

bool takePlane(const heif_image* image, heif_channel channel, int width, int height, Plane& plane) {
    if (!heif_image_has_channel(image, channel)) {
        return false;
    }
    plane.samples = heif_image_get_plane_readonly(image, channel, &plane.stride);
    plane.bits = heif_image_get_bits_per_pixel_range(image, channel);
    const int planeWidth = heif_image_get_width(image, channel);
    const int planeHeight = heif_image_get_height(image, channel);
    plane.shiftX = planeWidth < width ? 1 : 0;
    plane.shiftY = planeHeight < height ? 1 : 0;
    return plane.samples != nullptr && plane.bits >= 1 && plane.bits <= 16 && planeWidth > 0 &&
           planeHeight > 0;
}

// The sample at picture pixel (x, y), as a fraction of its largest value.
float sampleAt(const Plane& plane, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* row = plane.samples + std::size_t(y >> plane.shiftY) * plane.stride;
    const std::uint32_t column = x >> plane.shiftX;
    unsigned value = row[column];
    if (plane.bits > 8) {
        std::uint16_t wide = 0;
        std::memcpy(&wide, row + std::size_t(column) * 2, 2);
        value = wide;
    }
    return float(value) / float((1u << plane.bits) - 1u);
}

// How the stored luma and chroma make red, green and blue (ITU-T H.273's matrices).
struct ColourMatrix {
    heif_matrix_coefficients kind;
    float kr, kb;    // the luma weights of red and blue, for the Y'CbCr kinds
    bool fullRange;  // samples span the whole range rather than 16 to 235 (at 8 bits)
};

ColourMatrix colourMatrixOf(const heif_image_handle* handle, const heif_image* image) {
    heif_color_profile_nclx* nclx = nullptr;
    heif_image_handle_get_nclx_color_profile(handle, &nclx);
    if (nclx == nullptr) {
        heif_image_get_nclx_color_profile(image, &nclx);
    }
    ColourMatrix matrix{heif_matrix_coefficients_ITU_R_BT_601_6, 0.299f, 0.114f, true};
    if (nclx != nullptr) {
        matrix.kind = nclx->matrix_coefficients;
        matrix.fullRange = nclx->full_range_flag != 0;
        heif_nclx_color_profile_free(nclx);
    }
    switch (matrix.kind) {
        case heif_matrix_coefficients_ITU_R_BT_709_5:
            matrix.kr = 0.2126f, matrix.kb = 0.0722f;
            break;
        case heif_matrix_coefficients_US_FCC_T47:
            matrix.kr = 0.30f, matrix.kb = 0.11f;
            break;
        case heif_matrix_coefficients_SMPTE_240M:
            matrix.kr = 0.212f, matrix.kb = 0.087f;
            break;
        case heif_matrix_coefficients_ITU_R_BT_2020_2_non_constant_luminance:
        case heif_matrix_coefficients_ITU_R_BT_2020_2_constant_luminance:
            matrix.kr = 0.2627f, matrix.kb = 0.0593f;
            break;
        default:
            break;  // BT.601's weights, as for a picture that says nothing
    }
    return matrix;
}

std::uint8_t toByte(float value) {
    const float scaled = value * 255.0f + 0.5f;
    return std::uint8_t(scaled <= 0.0f ? 0.0f : scaled >= 255.0f ? 255.0f : scaled);
}

// Red, green and blue from one pixel's luma and chroma, each 0 to 1 as stored.
void pixelColour(const ColourMatrix& m, int bits, float y, float cb, float cr, std::uint8_t* rgb) {
    if (!m.fullRange) {
        const float top = float((1u << bits) - 1u);
        const float step = float(1u << (bits - 8));
        y = (y * top - 16.0f * step) / (219.0f * step);
        cb = (cb * top - 128.0f * step) / (224.0f * step) + 0.5f;
        cr = (cr * top - 128.0f * step) / (224.0f * step) + 0.5f;
    }
    if (m.kind == heif_matrix_coefficients_RGB_GBR) {
        rgb[0] = toByte(cr), rgb[1] = toByte(y), rgb[2] = toByte(cb);
        return;
    }
    cb -= 0.5f;
    cr -= 0.5f;
    if (m.kind == heif_matrix_coefficients_YCgCo) {
        const float t = y - cb;
        rgb[0] = toByte(t + cr), rgb[1] = toByte(y + cb), rgb[2] = toByte(t - cr);
        return;
    }
    const float kg = 1.0f - m.kr - m.kb;
    rgb[0] = toByte(y + 2.0f * (1.0f - m.kr) * cr);
    rgb[1] = toByte(y - (2.0f * m.kb * (1.0f - m.kb) * cb + 2.0f * m.kr * (1.0f - m.kr) * cr) / kg);
    rgb[2] = toByte(y + 2.0f * (1.0f - m.kb) * cb);
}

// The decoded picture's planes: luma and chroma, or red, green and blue, or grey alone; and
// its alpha, when it has one.
struct DecodedPlanes {
    Plane first, second, third;  // Y, Cb, Cr; or R, G, B; the last two unused when grey
    Plane alpha;
    bool grey;            // one plane of luma only
    bool rgb;             // planes of red, green and blue
    bool hasAlpha;        // an alpha plane, whose colours are not yet laid over black
    ColourMatrix matrix;  // for luma and chroma
};

bool takePlanes(const heif_image_handle* handle, const heif_image* image, int width, int height,
                DecodedPlanes& planes) {
    const heif_colorspace space = heif_image_get_colorspace(image);
    planes.grey = space == heif_colorspace_monochrome ||
                  (space == heif_colorspace_YCbCr &&
                   heif_image_get_chroma_format(image) == heif_chroma_monochrome);
    planes.rgb = space == heif_colorspace_RGB;
    planes.matrix = colourMatrixOf(handle, image);
    bool whole = false;
    if (planes.rgb) {
        whole = takePlane(image, heif_channel_R, width, height, planes.first) &&
                takePlane(image, heif_channel_G, width, height, planes.second) &&
                takePlane(image, heif_channel_B, width, height, planes.third);
    } else if (planes.grey) {
        whole = takePlane(image, heif_channel_Y, width, height, planes.first);
    } else if (space == heif_colorspace_YCbCr) {
        whole = takePlane(image, heif_channel_Y, width, height, planes.first) &&
                takePlane(image, heif_channel_Cb, width, height, planes.second) &&
                takePlane(image, heif_channel_Cr, width, height, planes.third);
    }
    planes.hasAlpha = takePlane(image, heif_channel_Alpha, width, height, planes.alpha) &&
                      !heif_image_is_premultiplied_alpha(const_cast<heif_image*>(image));
    return whole;
}

void colourRow(const DecodedPlanes& planes, std::uint32_t y, std::uint32_t width,
               std::uint8_t* rgb) {
    const int bits = planes.first.bits < 8 ? 8 : planes.first.bits;
    for (std::uint32_t x = 0; x < width; ++x) {
        std::uint8_t* out = rgb + std::size_t(x) * 3;
        const float first = sampleAt(planes.first, x, y);
        if (planes.grey) {
            pixelColour(planes.matrix, bits, first, 0.5f, 0.5f, out);
        } else if (planes.rgb) {
            out[0] = toByte(first);
            out[1] = toByte(sampleAt(planes.second, x, y));
            out[2] = toByte(sampleAt(planes.third, x, y));
        } else {
            pixelColour(planes.matrix, bits, first, sampleAt(planes.second, x, y),
                        sampleAt(planes.third, x, y), out);
        }
        if (planes.hasAlpha) {
            const float alpha = sampleAt(planes.alpha, x, y);
            for (int c = 0; c < 3; ++c) {
                out[c] = std::uint8_t(float(out[c]) * alpha + 0.5f);
            }
        }
    }
}

PhotoOutcome shrinkPicture(const heif_image_handle* handle, const heif_image* image,
                           std::uint32_t side, const DecodeStop* stop, SquareShrinker& shrinker,
                           char (&reason)[photoReasonSize]) {
    const int width = heif_image_get_primary_width(image);
    const int height = heif_image_get_primary_height(image);
    DecodedPlanes planes{};
    if (width <= 0 || height <= 0 || !takePlanes(handle, image, width, height, planes)) {
        tell(reason, photoHeifUnsupported);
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

PhotoOutcome decodePrimary(heif_context* context, bool hevc, std::uint32_t side,
                           std::uint64_t pixelLimit, const DecodeStop* stop,
                           SquareShrinker& shrinker, char (&reason)[photoReasonSize]) {
    heif_image_handle* handle = nullptr;
    heif_error error = heif_context_get_primary_image_handle(context, &handle);
    if (error.code != heif_error_Ok) {
        tell(reason, errorReason(error));
        return PhotoOutcome::Refused;
    }
    // The size shown, and the size stored before any crop: the larger is what gets decoded.
    const std::uint64_t width = std::uint64_t(heif_image_handle_get_width(handle));
    const std::uint64_t height = std::uint64_t(heif_image_handle_get_height(handle));
    const std::uint64_t stored = std::uint64_t(heif_image_handle_get_ispe_width(handle)) *
                                 std::uint64_t(heif_image_handle_get_ispe_height(handle));
    const std::uint64_t pixels = width * height > stored ? width * height : stored;
    PhotoOutcome outcome = PhotoOutcome::Refused;
    heif_decoding_options* options = nullptr;
    heif_image* image = nullptr;
    if (pixels > pixelLimit) {
        std::snprintf(reason, sizeof reason, "%llu x %llu pixels is more than this program takes",
                      static_cast<unsigned long long>(width),
                      static_cast<unsigned long long>(height));
    } else if (width == 0 || height == 0) {
        tell(reason, photoDamaged);
    } else if (heifWholePictureBytes(pixels, heif_image_handle_get_luma_bits_per_pixel(handle),
                                     heif_image_handle_has_alpha_channel(handle) != 0,
                                     hevc) > heifWholePictureByteLimit) {
        tell(reason, photoDecodeTooLarge);
    } else if (stopped(stop)) {
        outcome = PhotoOutcome::Abandoned;
    } else if ((options = heif_decoding_options_alloc()) == nullptr) {
        tell(reason, photoOutOfMemory);
    } else {
        options->strict_decoding = 0;
        error = heif_decode_image(handle, &image, heif_colorspace_undefined, heif_chroma_undefined,
                                  options);
        if (error.code != heif_error_Ok) {
            tell(reason, errorReason(error));
        } else if (stopped(stop)) {
            outcome = PhotoOutcome::Abandoned;
        } else {
            outcome = shrinkPicture(handle, image, side, stop, shrinker, reason);
        }
    }
    heif_image_release(image);
    heif_decoding_options_free(options);
    heif_image_handle_release(handle);
    return outcome;
}

}  // namespace

bool isHeifSignature(const std::uint8_t* data, std::size_t size) {
    if (size < 12 || std::memcmp(data + 4, "ftyp", 4) != 0) {
        return false;
    }
    for (const char* brand : {"heic", "heix", "mif1", "msf1", "avif", "avis"}) {
        if (std::memcmp(data + 8, brand, 4) == 0) {
            return true;
        }
    }
    return false;
}

bool isHevcBrand(const std::uint8_t* data, std::size_t size) {
    return size >= 12 &&
           (std::memcmp(data + 8, "heic", 4) == 0 || std::memcmp(data + 8, "heix", 4) == 0);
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
                              SquareShrinker& shrinker, char (&reason)[photoReasonSize]) {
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
        tell(reason, errorReason(error));
    } else {
        outcome = decodePrimary(context, isHevcBrand(data, size), side, pixelLimit, stop, shrinker,
                                reason);
    }
    heif_context_free(context);
    return outcome;
}
