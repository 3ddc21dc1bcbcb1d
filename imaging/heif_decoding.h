// What the whole-picture and the tile-by-tile decodes of a HEIF share: libheif's errors told in
// the program's words, the planes of a decoded picture as they are stored, and the colours made
// from them a pixel at a time.
#pragma once

#include <libheif/heif.h>

#include <cstdint>
#include <cstring>

const char* heifErrorReason(const heif_error& error);

// One plane of the decoded picture: its samples, their depth and how much smaller than the
// picture it is (chroma halved across, and down too for 4:2:0).
struct HeifPlane {
    const std::uint8_t* samples;  // rows top first, `stride` bytes apart
    int stride;                   // bytes
    int bits;                     // significant bits a sample: 8 stored in a byte, more in two
    int shiftX, shiftY;           // log2 of the subsampling across and down
};

// False for a plane the picture does not have, and for one that does not cover the picture, which
// makes the file a damaged one.
bool takeHeifPlane(const heif_image* image, heif_channel channel, int width, int height,
                   HeifPlane& plane, bool& damaged);

// The sample at picture pixel (x, y), as a fraction of its largest value.
inline float heifSample(const HeifPlane& plane, std::uint32_t x, std::uint32_t y) {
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
struct HeifColourMatrix {
    heif_matrix_coefficients kind;
    float kr, kb;    // the luma weights of red and blue, for the Y'CbCr kinds
    bool fullRange;  // samples span the whole range rather than 16 to 235 (at 8 bits)
};

HeifColourMatrix heifColourMatrixOf(const heif_image_handle* handle, const heif_image* image);

inline std::uint8_t heifByte(float value) {
    const float scaled = value * 255.0f + 0.5f;
    return std::uint8_t(scaled <= 0.0f ? 0.0f : scaled >= 255.0f ? 255.0f : scaled);
}

// Red, green and blue from one pixel's luma and chroma, each 0 to 1 as stored.
inline void heifPixelColour(const HeifColourMatrix& m, int bits, float y, float cb, float cr,
                            std::uint8_t* rgb) {
    if (!m.fullRange) {
        const float top = float((1u << bits) - 1u);
        const float step = float(1u << (bits - 8));
        y = (y * top - 16.0f * step) / (219.0f * step);
        cb = (cb * top - 128.0f * step) / (224.0f * step) + 0.5f;
        cr = (cr * top - 128.0f * step) / (224.0f * step) + 0.5f;
    }
    if (m.kind == heif_matrix_coefficients_RGB_GBR) {
        rgb[0] = heifByte(cr), rgb[1] = heifByte(y), rgb[2] = heifByte(cb);
        return;
    }
    cb -= 0.5f;
    cr -= 0.5f;
    if (m.kind == heif_matrix_coefficients_YCgCo) {
        const float t = y - cb;
        rgb[0] = heifByte(t + cr), rgb[1] = heifByte(y + cb), rgb[2] = heifByte(t - cr);
        return;
    }
    const float kg = 1.0f - m.kr - m.kb;
    rgb[0] = heifByte(y + 2.0f * (1.0f - m.kr) * cr);
    rgb[1] =
        heifByte(y - (2.0f * m.kb * (1.0f - m.kb) * cb + 2.0f * m.kr * (1.0f - m.kr) * cr) / kg);
    rgb[2] = heifByte(y + 2.0f * (1.0f - m.kb) * cb);
}

// The decoded picture's planes: luma and chroma, or red, green and blue, or grey alone; and
// its alpha, when it has one.
struct HeifPlanes {
    HeifPlane first, second, third;  // Y, Cb, Cr; or R, G, B; the last two unused when grey
    HeifPlane alpha;
    bool grey;                // one plane of luma only
    bool rgb;                 // planes of red, green and blue
    bool hasAlpha;            // an alpha plane, whose colours are not yet laid over black
    bool damaged;             // a plane there but not covering the picture
    HeifColourMatrix matrix;  // for luma and chroma
};

// The planes of a width x height picture; the colour matrix from the handle's own colour
// profile first, then the picture's. False when the picture has planes of no kind read here.
bool takeHeifPlanes(const heif_image_handle* handle, const heif_image* image, int width, int height,
                    HeifPlanes& planes);

// The colour of picture pixel (x, y), laid over black when the picture has alpha.
inline void heifColourPixel(const HeifPlanes& planes, std::uint32_t x, std::uint32_t y,
                            std::uint8_t* out) {
    const int bits = planes.first.bits < 8 ? 8 : planes.first.bits;
    const float first = heifSample(planes.first, x, y);
    if (planes.grey) {
        heifPixelColour(planes.matrix, bits, first, 0.5f, 0.5f, out);
    } else if (planes.rgb) {
        out[0] = heifByte(first);
        out[1] = heifByte(heifSample(planes.second, x, y));
        out[2] = heifByte(heifSample(planes.third, x, y));
    } else {
        heifPixelColour(planes.matrix, bits, first, heifSample(planes.second, x, y),
                        heifSample(planes.third, x, y), out);
    }
    if (planes.hasAlpha) {
        const float alpha = heifSample(planes.alpha, x, y);
        for (int c = 0; c < 3; ++c) {
            out[c] = std::uint8_t(float(out[c]) * alpha + 0.5f);
        }
    }
}
