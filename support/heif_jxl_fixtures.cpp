#include "support/heif_jxl_fixtures.h"

#include <jxl/encode.h>
#include <libheif/heif.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

bool hasAlpha(const RgbaPicture& picture) {
    for (std::size_t i = 3; i < picture.pixels.size(); i += 4) {
        if (picture.pixels[i] != 255) {
            return true;
        }
    }
    return false;
}

void check(const heif_error& error, const char* what) {
    if (error.code != heif_error_Ok) {
        throw std::runtime_error(std::string(what) + ": " + error.message);
    }
}

// The picture as libheif's encoder takes it: interleaved RGB or RGBA, at 8 bits in a byte, at 10
// or 12 in two little-endian ones.
heif_image* heifPicture(const RgbaPicture& picture, int bitDepth, bool alpha) {
    const bool wide = bitDepth > 8;
    const heif_chroma chroma =
        wide ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
             : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    heif_image* image = nullptr;
    check(heif_image_create(picture.width, picture.height, heif_colorspace_RGB, chroma, &image),
          "heif_image_create");
    check(heif_image_add_plane(image, heif_channel_interleaved, picture.width, picture.height,
                               bitDepth),
          "heif_image_add_plane");
    int stride = 0;
    std::uint8_t* rows = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    const int channels = alpha ? 4 : 3;
    const unsigned top = (1u << bitDepth) - 1u;
    for (int y = 0; y < picture.height; ++y) {
        std::uint8_t* row = rows + std::size_t(y) * stride;
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.at(x, y);
            for (int c = 0; c < channels; ++c) {
                const unsigned value = (p[c] * top + 127) / 255;
                const std::size_t at = std::size_t(x) * channels + c;
                if (wide) {
                    row[at * 2] = std::uint8_t(value);
                    row[at * 2 + 1] = std::uint8_t(value >> 8);
                } else {
                    row[at] = std::uint8_t(value);
                }
            }
        }
    }
    return image;
}

heif_error appendHeif(heif_context*, const void* data, size_t size, void* userdata) {
    PhotoBytes& bytes = *static_cast<PhotoBytes*>(userdata);
    const std::uint8_t* from = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), from, from + size);
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

void configureEncoder(heif_encoder* encoder, const HeifOptions& options) {
    if (options.lossless) {
        check(heif_encoder_set_lossless(encoder, 1), "heif_encoder_set_lossless");
        check(heif_encoder_set_parameter_string(encoder, "chroma", "444"), "chroma");
    } else {
        check(heif_encoder_set_lossy_quality(encoder, options.quality), "quality");
        // Debian's AV1 encoder, under libheif, stops on an assertion for 10 or 12 bits at 4:2:0
        // or 4:4:4 (heif-enc -A -b 10 does the same); it writes them at 4:2:2.
        if (options.avif && options.bitDepth > 8) {
            check(heif_encoder_set_parameter_string(encoder, "chroma", "422"), "chroma");
        }
    }
    // The encoders' quickest settings: the tests and benchmarks make large pictures by the dozen.
    if (options.avif) {
        heif_encoder_set_parameter_integer(encoder, "speed", 9);
    } else {
        heif_encoder_set_parameter_string(encoder, "preset", "ultrafast");
    }
    heif_encoder_set_logging_level(encoder, 0);
}

}  // namespace

PhotoBytes encodePhotoHeif(const RgbaPicture& picture, const HeifOptions& options) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_encoding_options* encoding = heif_encoding_options_alloc();
    heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
    PhotoBytes bytes;
    try {
        check(heif_context_get_encoder_for_format(
                  context, options.avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder),
              "no encoder");
        configureEncoder(encoder, options);
        image = heifPicture(picture, options.bitDepth, hasAlpha(picture));
        encoding->image_orientation = heif_orientation(options.orientation);
        if (options.lossless) {
            nclx->matrix_coefficients = heif_matrix_coefficients_RGB_GBR;
            nclx->full_range_flag = 1;
            encoding->output_nclx_profile = nclx;
        }
        heif_image_handle* handle = nullptr;
        check(heif_context_encode_image(context, image, encoder, encoding, &handle), "encode");
        if (options.exifOrientation != 0 || options.takenAt != nullptr) {
            // The TIFF block alone: libheif writes the four bytes that point at it.
            const PhotoBytes exif = exifPayload(options.exifOrientation, options.takenAt);
            check(heif_context_add_exif_metadata(context, handle, exif.data() + 6,
                                                 int(exif.size() - 6)),
                  "exif");
        }
        heif_image_handle_release(handle);
        heif_writer writer{1, appendHeif};
        check(heif_context_write(context, &writer, &bytes), "write");
    } catch (...) {
        heif_nclx_color_profile_free(nclx);
        heif_encoding_options_free(encoding);
        heif_image_release(image);
        heif_encoder_release(encoder);
        heif_context_free(context);
        throw;
    }
    heif_nclx_color_profile_free(nclx);
    heif_encoding_options_free(encoding);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return bytes;
}

namespace {

void checkJxl(JxlEncoderStatus status, const char* what) {
    if (status != JXL_ENC_SUCCESS) {
        throw std::runtime_error(std::string("JPEG XL encoder: ") + what);
    }
}

// The picture's samples as libjxl takes them: 8 bits in a byte, 16 in two of the machine's order.
std::vector<std::uint8_t> jxlSamples(const RgbaPicture& picture, int bitDepth, int channels) {
    const bool wide = bitDepth > 8;
    std::vector<std::uint8_t> samples;
    samples.reserve(picture.pixels.size() / 4 * channels * (wide ? 2 : 1));
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4) {
        for (int c = 0; c < channels; ++c) {
            const std::uint8_t value = picture.pixels[i + c];
            if (wide) {
                const std::uint16_t sample = std::uint16_t(value * 257);
                const auto* raw = reinterpret_cast<const std::uint8_t*>(&sample);
                samples.insert(samples.end(), raw, raw + 2);
            } else {
                samples.push_back(value);
            }
        }
    }
    return samples;
}

PhotoBytes encodeWith(JxlEncoder* encoder, const RgbaPicture& picture, const JxlOptions& options) {
    const bool alpha = hasAlpha(picture);
    const bool boxes = options.takenAt != nullptr;
    checkJxl(JxlEncoderUseContainer(encoder, options.container || boxes ? JXL_TRUE : JXL_FALSE),
             "container");
    // The Exif box's content: where the TIFF block starts after these four bytes, then the block.
    PhotoBytes exif = {0, 0, 0, 0};
    if (boxes) {
        const PhotoBytes payload = exifPayload(0, options.takenAt);
        exif.insert(exif.end(), payload.begin() + 6, payload.end());
        checkJxl(JxlEncoderUseBoxes(encoder), "boxes");
    }

    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = std::uint32_t(picture.width);
    info.ysize = std::uint32_t(picture.height);
    info.bits_per_sample = std::uint32_t(options.bitDepth);
    info.num_color_channels = 3;
    info.num_extra_channels = alpha ? 1 : 0;
    info.alpha_bits = alpha ? std::uint32_t(options.bitDepth) : 0;
    info.orientation = JxlOrientation(options.orientation);
    info.uses_original_profile = options.lossless ? JXL_TRUE : JXL_FALSE;
    checkJxl(JxlEncoderSetBasicInfo(encoder, &info), "basic info");
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
    checkJxl(JxlEncoderSetColorEncoding(encoder, &colour), "colour encoding");
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(encoder, nullptr);
    // A quick effort: the tests and benchmarks make large pictures by the dozen.
    checkJxl(JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, 3), "effort");
    if (options.lossless) {
        checkJxl(JxlEncoderSetFrameLossless(settings, JXL_TRUE), "lossless");
    } else {
        checkJxl(JxlEncoderSetFrameDistance(settings, 1.0f), "distance");
    }
    const int channels = alpha ? 4 : 3;
    const JxlPixelFormat format{std::uint32_t(channels),
                                options.bitDepth > 8 ? JXL_TYPE_UINT16 : JXL_TYPE_UINT8,
                                JXL_NATIVE_ENDIAN, 0};
    const std::vector<std::uint8_t> samples = jxlSamples(picture, options.bitDepth, channels);
    checkJxl(JxlEncoderAddImageFrame(settings, &format, samples.data(), samples.size()), "frame");
    if (boxes) {
        checkJxl(JxlEncoderAddBox(encoder, "Exif", exif.data(), exif.size(),
                                  options.compressExif ? JXL_TRUE : JXL_FALSE),
                 "Exif box");
    }
    JxlEncoderCloseInput(encoder);
    PhotoBytes bytes(64 * 1024);
    std::uint8_t* next = bytes.data();
    std::size_t room = bytes.size();
    JxlEncoderStatus status = JXL_ENC_NEED_MORE_OUTPUT;
    while ((status = JxlEncoderProcessOutput(encoder, &next, &room)) == JXL_ENC_NEED_MORE_OUTPUT) {
        const std::size_t used = std::size_t(next - bytes.data());
        bytes.resize(bytes.size() * 2);
        next = bytes.data() + used;
        room = bytes.size() - used;
    }
    checkJxl(status, "output");
    bytes.resize(std::size_t(next - bytes.data()));
    return bytes;
}

}  // namespace

PhotoBytes encodePhotoJxl(const RgbaPicture& picture, const JxlOptions& options) {
    JxlEncoder* encoder = JxlEncoderCreate(nullptr);
    if (encoder == nullptr) {
        throw std::runtime_error("JPEG XL encoder: none made");
    }
    try {
        PhotoBytes bytes = encodeWith(encoder, picture, options);
        JxlEncoderDestroy(encoder);
        return bytes;
    } catch (...) {
        JxlEncoderDestroy(encoder);
        throw;
    }
}
