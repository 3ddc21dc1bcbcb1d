// Photographs the tests and benchmarks make for themselves: JPEG files with or without an Exif
// orientation, progressive or grey or CMYK, PNG files of every colour type, bit depth and
// interlacing, and WebP files lossy or lossless, still or animated, from one RGBA picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using PhotoBytes = std::vector<std::uint8_t>;

struct RgbaPicture {
    int width = 0;                     // pixels
    int height = 0;                    // rows, top first
    std::vector<std::uint8_t> pixels;  // red, green, blue, alpha per pixel
    const std::uint8_t* at(int x, int y) const { return &pixels[(std::size_t(y) * width + x) * 4]; }
    std::uint8_t* at(int x, int y) { return &pixels[(std::size_t(y) * width + x) * 4]; }
};

struct Rgba {
    std::uint8_t red, green, blue, alpha;
};

// Four flat quarters: top left, top right, bottom left, bottom right.
RgbaPicture quarteredPicture(int width, int height, const Rgba (&quarters)[4]);
// A deterministic, smoothly varying colour picture, like a photograph's broad shapes.
RgbaPicture gradientPicture(int width, int height, unsigned seed);

struct JpegOptions {
    bool grey = false;         // one component: the red samples
    bool progressive = false;  // several scans
    bool cmyk = false;         // four components as Adobe writes them, inks inverted
    int orientation = 0;       // Exif orientation tag to store, 0 for no Exif segment
    int quality = 92;
    bool restartEveryRow = false;   // a restart marker after every row of blocks
    bool fullChroma = false;        // every component sampled at full size, none halved
    const char* takenAt = nullptr;  // Exif DateTimeOriginal to store, "YYYY:MM:DD HH:MM:SS"
};
PhotoBytes encodePhotoJpeg(const RgbaPicture& picture, const JpegOptions& options);
// The same from samples as they are stored: rows top first, one component a pixel when grey,
// four when CMYK, three otherwise.
PhotoBytes encodeJpegSamples(const std::vector<std::uint8_t>& samples, int width, int height,
                             const JpegOptions& options);

struct PngOptions {
    int colorType;                  // PNG_COLOR_TYPE_*
    int bitDepth;                   // 1, 2, 4, 8 or 16, as the colour type allows
    bool interlaced = false;        // Adam7
    bool transparentKey = false;    // a tRNS chunk: for palettes, each entry's alpha; for grey and
                                    // RGB, the colour of the top-left pixel is transparent
    const char* takenAt = nullptr;  // an eXIf chunk's DateTimeOriginal, "YYYY:MM:DD HH:MM:SS"
};
// Grey kinds take the red samples; palette kinds list the picture's colours (at most what the
// depth holds). Samples are scaled to the depth, so the picture's values should be
// representable in it.
PhotoBytes encodePhotoPng(const RgbaPicture& picture, const PngOptions& options);

struct WebpOptions {
    bool lossless = false;
    int quality = 90;                   // of a lossy picture
    const RgbaPicture* next = nullptr;  // when set, an animation: the picture, then this
    const char* takenAt = nullptr;      // an EXIF chunk's DateTimeOriginal, as for a JPEG
};
// Alpha is kept as the picture has it; a picture opaque throughout is stored without alpha.
PhotoBytes encodePhotoWebp(const RgbaPicture& picture, const WebpOptions& options);

// "Exif\0\0", then a little-endian TIFF block: IFD0 with the orientation (when not 0) and, when
// a time is given ("YYYY:MM:DD HH:MM:SS"), an Exif IFD that holds it as DateTimeOriginal.
PhotoBytes exifPayload(int orientation, const char* takenAt);

bool writeFileBytes(const std::string& path, const PhotoBytes& bytes);
