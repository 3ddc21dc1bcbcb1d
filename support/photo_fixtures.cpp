#include "support/photo_fixtures.h"

#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

// clang-format off
#include <cstddef>
#include <jpeglib.h>
// clang-format on

RgbaPicture quarteredPicture(int width, int height, const Rgba (&quarters)[4]) {
    RgbaPicture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba& q = quarters[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
            std::uint8_t* p = picture.at(x, y);
            p[0] = q.red;
            p[1] = q.green;
            p[2] = q.blue;
            p[3] = q.alpha;
        }
    }
    return picture;
}

RgbaPicture gradientPicture(int width, int height, unsigned seed) {
    RgbaPicture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    const double phase = double(seed % 97) / 97.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double v = double(y) / height;
            std::uint8_t* p = picture.at(x, y);
            p[0] = std::uint8_t(255 * (0.5 + 0.5 * std::sin(6.2832 * (u + phase))));
            p[1] = std::uint8_t(255 * (0.5 + 0.5 * std::sin(6.2832 * (v * 1.5 + phase))));
            p[2] = std::uint8_t(255 * (0.5 + 0.5 * std::cos(6.2832 * (u + v + 2 * phase))));
            p[3] = 255;
        }
    }
    return picture;
}

namespace {

void appendLittle16(PhotoBytes& bytes, unsigned value) {
    bytes.push_back(std::uint8_t(value));
    bytes.push_back(std::uint8_t(value >> 8));
}

void appendLittle32(PhotoBytes& bytes, std::uint32_t value) {
    appendLittle16(bytes, value & 0xFFFF);
    appendLittle16(bytes, value >> 16);
}

void appendEntry(PhotoBytes& bytes, unsigned tag, unsigned type, std::uint32_t count,
                 std::uint32_t value) {
    appendLittle16(bytes, tag);
    appendLittle16(bytes, type);
    appendLittle32(bytes, count);
    appendLittle32(bytes, value);
}

}  // namespace

PhotoBytes encodePhotoJpeg(const RgbaPicture& picture, const JpegOptions& options) {
    const int components = options.grey ? 1 : options.cmyk ? 4 : 3;
    std::vector<std::uint8_t> samples(std::size_t(picture.width) * picture.height * components);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.at(x, y);
            std::uint8_t* out = &samples[(std::size_t(y) * picture.width + x) * components];
            for (int c = 0; c < std::min(components, 3); ++c) {
                out[c] = p[c];
            }
            if (options.cmyk) {
                out[3] = 255;  // no black ink, inverted
            }
        }
    }
    return encodeJpegSamples(samples, picture.width, picture.height, options);
}

PhotoBytes encodeJpegSamples(const std::vector<std::uint8_t>& samples, int width, int height,
                             const JpegOptions& options) {
    jpeg_compress_struct compressor;
    jpeg_error_mgr errors;
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compressor, &buffer, &size);
    const int components = options.grey ? 1 : options.cmyk ? 4 : 3;
    compressor.image_width = JDIMENSION(width);
    compressor.image_height = JDIMENSION(height);
    compressor.input_components = components;
    compressor.in_color_space = options.grey ? JCS_GRAYSCALE : options.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, options.quality, TRUE);
    if (options.progressive) {
        jpeg_simple_progression(&compressor);
    }
    if (options.fullChroma) {
        for (int i = 0; i < compressor.num_components; ++i) {
            compressor.comp_info[i].h_samp_factor = 1;
            compressor.comp_info[i].v_samp_factor = 1;
        }
    }
    if (options.restartEveryRow) {
        compressor.restart_in_rows = 1;
    }
    jpeg_start_compress(&compressor, TRUE);
    if (options.orientation != 0 || options.takenAt != nullptr) {
        const PhotoBytes payload = exifPayload(options.orientation, options.takenAt);
        jpeg_write_marker(&compressor, JPEG_APP0 + 1, payload.data(), unsigned(payload.size()));
    }
    const std::size_t stride = std::size_t(width) * std::size_t(components);
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&samples[compressor.next_scanline * stride]);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    PhotoBytes bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    PhotoBytes& out = *static_cast<PhotoBytes*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + length);
}

void flushNothing(png_structp) {}

[[noreturn]] void failWrite(png_structp, png_const_charp message) {
    throw std::runtime_error(message);
}

// Packs sub-byte samples, most significant first, as PNG stores them.
void putSample(std::vector<std::uint8_t>& row, int index, int depth, unsigned value) {
    if (depth == 16) {
        row[std::size_t(index) * 2] = std::uint8_t(value >> 8);
        row[std::size_t(index) * 2 + 1] = std::uint8_t(value);
    } else if (depth == 8) {
        row[std::size_t(index)] = std::uint8_t(value);
    } else {
        const int perByte = 8 / depth;
        const int shift = 8 - depth * (index % perByte + 1);
        row[std::size_t(index / perByte)] |= std::uint8_t(value << shift);
    }
}

unsigned scaleSample(std::uint8_t value, int depth) {
    const unsigned top = (1u << depth) - 1;
    return (unsigned(value) * top + 127) / 255;
}

}  // namespace

PhotoBytes encodePhotoPng(const RgbaPicture& picture, const PngOptions& options) {
    PhotoBytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failWrite, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    const int type = options.colorType;
    const int depth = options.bitDepth;
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), depth, type,
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

    std::vector<Rgba> palette;
    auto paletteIndex = [&](const std::uint8_t* p) {
        for (std::size_t i = 0; i < palette.size(); ++i) {
            if (palette[i].red == p[0] && palette[i].green == p[1] && palette[i].blue == p[2] &&
                palette[i].alpha == p[3]) {
                return int(i);
            }
        }
        palette.push_back({p[0], p[1], p[2], p[3]});
        return int(palette.size() - 1);
    };
    if (type == PNG_COLOR_TYPE_PALETTE) {
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                paletteIndex(picture.at(x, y));
            }
        }
        std::vector<png_color> colours;
        std::vector<png_byte> alphas;
        for (const Rgba& c : palette) {
            colours.push_back({c.red, c.green, c.blue});
            alphas.push_back(c.alpha);
        }
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
        if (options.transparentKey) {
            png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
        }
    } else if (options.transparentKey) {
        const std::uint8_t* key = picture.at(0, 0);
        png_color_16 colour{};
        colour.gray = png_uint_16(scaleSample(key[0], depth));
        colour.red = png_uint_16(scaleSample(key[0], depth));
        colour.green = png_uint_16(scaleSample(key[1], depth));
        colour.blue = png_uint_16(scaleSample(key[2], depth));
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    png_write_info(png, info);

    const int channels = type == PNG_COLOR_TYPE_GRAY         ? 1
                         : type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : type == PNG_COLOR_TYPE_RGB        ? 3
                         : type == PNG_COLOR_TYPE_RGBA       ? 4
                                                             : 1;
    std::vector<std::vector<std::uint8_t>> rows(std::size_t(picture.height));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < picture.height; ++y) {
        std::vector<std::uint8_t>& row = rows[std::size_t(y)];
        row.assign((std::size_t(picture.width) * channels * depth + 7) / 8, 0);
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.at(x, y);
            const int first = x * channels;
            if (type == PNG_COLOR_TYPE_PALETTE) {
                putSample(row, x, depth, unsigned(paletteIndex(p)));
                continue;
            }
            const std::uint8_t samples[4] = {p[0], p[1], p[2], p[3]};
            const bool grey = (type & PNG_COLOR_MASK_COLOR) == 0;
            for (int c = 0; c < channels; ++c) {
                const std::uint8_t value = grey ? (c == 0 ? samples[0] : samples[3]) : samples[c];
                putSample(row, first + c, depth, scaleSample(value, depth));
            }
        }
        rowPointers.push_back(row.data());
    }
    png_write_image(png, rowPointers.data());
    // After the image data, as a writer may put it, so that it is found only by walking past.
    const PhotoBytes exif =
        options.takenAt != nullptr ? exifPayload(0, options.takenAt) : PhotoBytes();
    if (!exif.empty()) {
        png_set_eXIf_1(png, info, png_uint_32(exif.size() - 6), const_cast<png_bytep>(&exif[6]));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {

// A picture for libwebp's encoder, in ARGB as the lossless coder and the alpha plane want it.
bool importPicture(const RgbaPicture& picture, WebPPicture& into) {
    if (!WebPPictureInit(&into)) {
        return false;
    }
    into.width = picture.width;
    into.height = picture.height;
    into.use_argb = 1;
    return WebPPictureImportRGBA(&into, picture.pixels.data(), picture.width * 4) != 0;
}

bool webpConfig(const WebpOptions& options, WebPConfig& config) {
    if (!WebPConfigInit(&config)) {
        return false;
    }
    config.lossless = options.lossless ? 1 : 0;
    config.quality = options.lossless ? 25.0f : float(options.quality);
    config.method = options.lossless ? 1 : 2;  // quick: the tests make large pictures too
    // Colours under a transparent pixel kept, so the fixture holds what the picture says.
    config.exact = 1;
    return WebPValidateConfig(&config) != 0;
}

int writeWebp(const std::uint8_t* data, std::size_t size, const WebPPicture* picture) {
    PhotoBytes& bytes = *static_cast<PhotoBytes*>(picture->custom_ptr);
    bytes.insert(bytes.end(), data, data + size);
    return 1;
}

PhotoBytes encodeStillWebp(const RgbaPicture& picture, const WebPConfig& config) {
    PhotoBytes bytes;
    WebPPicture still;
    if (!importPicture(picture, still)) {
        throw std::runtime_error("cannot import the WebP picture");
    }
    still.writer = writeWebp;
    still.custom_ptr = &bytes;
    const bool encoded = WebPEncode(&config, &still) != 0;
    WebPPictureFree(&still);
    if (!encoded) {
        throw std::runtime_error("cannot encode the WebP picture");
    }
    return bytes;
}

PhotoBytes encodeAnimatedWebp(const RgbaPicture& first, const RgbaPicture& second,
                              const WebPConfig& config) {
    WebPAnimEncoderOptions animation;
    if (!WebPAnimEncoderOptionsInit(&animation)) {
        throw std::runtime_error("cannot set up the WebP animation");
    }
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(first.width, first.height, &animation);
    bool encoded = encoder != nullptr;
    int timestamp = 0;
    for (const RgbaPicture* frame : {&first, &second}) {
        WebPPicture picture;
        encoded = encoded && importPicture(*frame, picture) &&
                  WebPAnimEncoderAdd(encoder, &picture, timestamp, &config) != 0;
        WebPPictureFree(&picture);
        timestamp += 500;
    }
    WebPData assembled;
    WebPDataInit(&assembled);
    encoded = encoded && WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr) != 0 &&
              WebPAnimEncoderAssemble(encoder, &assembled) != 0;
    PhotoBytes bytes(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPAnimEncoderDelete(encoder);
    if (!encoded) {
        throw std::runtime_error("cannot encode the WebP animation");
    }
    return bytes;
}

}  // namespace

// The picture with an EXIF chunk beside it, put there by libwebpmux as any writer would: its
// TIFF block as the container's description has it, without "Exif\0\0".
PhotoBytes withWebpExif(const PhotoBytes& webp, const char* takenAt) {
    const PhotoBytes exif = exifPayload(0, takenAt);
    const WebPData image{webp.data(), webp.size()};
    const WebPData block{exif.data() + 6, exif.size() - 6};
    WebPMux* mux = WebPMuxCreate(&image, 1);
    WebPData assembled{};
    const bool made = mux != nullptr && WebPMuxSetChunk(mux, "EXIF", &block, 1) == WEBP_MUX_OK &&
                      WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK;
    PhotoBytes bytes(assembled.bytes, assembled.bytes + assembled.size);
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    if (!made) {
        throw std::runtime_error("cannot add the WebP picture's Exif chunk");
    }
    return bytes;
}

PhotoBytes encodePhotoWebp(const RgbaPicture& picture, const WebpOptions& options) {
    WebPConfig config;
    if (!webpConfig(options, config)) {
        throw std::runtime_error("cannot set up the WebP encoder");
    }
    const PhotoBytes bytes = options.next != nullptr
                                 ? encodeAnimatedWebp(picture, *options.next, config)
                                 : encodeStillWebp(picture, config);
    return options.takenAt != nullptr ? withWebpExif(bytes, options.takenAt) : bytes;
}

PhotoBytes exifPayload(int orientation, const char* takenAt) {
    PhotoBytes bytes = {'E', 'x', 'i', 'f', 0, 0};
    PhotoBytes tiff = {'I', 'I', 42, 0};
    appendLittle32(tiff, 8);
    const unsigned entries = (orientation != 0 ? 1 : 0) + (takenAt != nullptr ? 1 : 0);
    appendLittle16(tiff, entries);
    const std::uint32_t exifDirectory = 8 + 2 + entries * 12 + 4;
    if (orientation != 0) {
        appendEntry(tiff, 0x0112, 3, 1, std::uint32_t(orientation));
    }
    if (takenAt != nullptr) {
        appendEntry(tiff, 0x8769, 4, 1, exifDirectory);
    }
    appendLittle32(tiff, 0);  // no next IFD
    if (takenAt != nullptr) {
        appendLittle16(tiff, 1);
        appendEntry(tiff, 0x9003, 2, 20, exifDirectory + 2 + 12 + 4);
        appendLittle32(tiff, 0);
        tiff.insert(tiff.end(), takenAt, takenAt + std::strlen(takenAt));
        tiff.push_back(0);
    }
    bytes.insert(bytes.end(), tiff.begin(), tiff.end());
    return bytes;
}

bool writeFileBytes(const std::string& path, const PhotoBytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}
