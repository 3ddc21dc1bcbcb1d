// Writes the photograph fuzzer's first inputs into the folder named on the command line: small
// pictures of every kind the decoder takes (JPEG, PNG, WebP, HEIC, AVIF and JPEG XL), a HEIC grid
// of several tiles among them, so that the fuzzer starts inside each of its paths.
#include <png.h>

#include <cstdio>
#include <string>

#include "support/heif_grid_fixture.h"
#include "support/heif_jxl_fixtures.h"
#include "support/photo_fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: photo_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const RgbaPicture picture = gradientPicture(24, 17, 1);
    RgbaPicture translucent = picture;
    for (std::size_t i = 3; i < translucent.pixels.size(); i += 4) {
        translucent.pixels[i] = std::uint8_t(i * 7);
    }
    const Rgba quarters[4] = {
        {0, 0, 0, 255}, {255, 255, 255, 0}, {85, 85, 85, 255}, {170, 170, 170, 128}};
    const RgbaPicture few = quarteredPicture(19, 13, quarters);
    WebpOptions lossless;
    lossless.lossless = true;
    WebpOptions animated;
    animated.next = &translucent;
    HeifOptions avif;
    avif.avif = true;
    HeifOptions deepTurned;
    deepTurned.bitDepth = 10;
    deepTurned.orientation = 5;
    deepTurned.exifOrientation = 6;
    HeifOptions avifLossless;
    avifLossless.avif = true;
    avifLossless.lossless = true;
    JxlOptions jxlDeep;
    jxlDeep.bitDepth = 16;
    jxlDeep.orientation = 7;
    JxlOptions jxlBoxed;
    jxlBoxed.container = true;
    jxlBoxed.lossless = true;
    // Grids of 64 x 64 tiles as a phone stores them, the picture ending inside the last ones.
    const RgbaPicture gridded = gradientPicture(150, 100, 3);
    HeifGridOptions grid;
    HeifGridOptions gridTurned;
    gridTurned.bitDepth = 10;
    gridTurned.transforms = {{HeifGridTransform::Crop, 0, 10, 4, 120, 90},
                             {HeifGridTransform::Rotate, 1, 0, 0, 0, 0},
                             {HeifGridTransform::Mirror, 1, 0, 0, 0, 0}};
    // Each with an Exif block past its picture, for the walk --order date makes to it.
    PngOptions pngDated{PNG_COLOR_TYPE_RGB, 8};
    pngDated.takenAt = "2011:05:06 08:00:00";
    WebpOptions webpDated;
    webpDated.takenAt = pngDated.takenAt;
    JxlOptions jxlDated;
    jxlDated.takenAt = pngDated.takenAt;
    struct Seed {
        const char* name;
        PhotoBytes bytes;
    } seeds[] = {
        {"baseline.jpg", encodePhotoJpeg(picture, {})},
        {"progressive.jpg", encodePhotoJpeg(picture, {false, true})},
        {"grey.jpg", encodePhotoJpeg(picture, {true})},
        {"cmyk.jpg", encodePhotoJpeg(picture, {false, false, true})},
        {"turned.jpg", encodePhotoJpeg(picture, {false, false, false, 6})},
        {"grey1.png", encodePhotoPng(few, {PNG_COLOR_TYPE_GRAY, 1})},
        {"grey16.png", encodePhotoPng(few, {PNG_COLOR_TYPE_GRAY, 16, true})},
        {"greyAlpha.png", encodePhotoPng(few, {PNG_COLOR_TYPE_GRAY_ALPHA, 8})},
        {"palette.png", encodePhotoPng(few, {PNG_COLOR_TYPE_PALETTE, 2, false, true})},
        {"rgb16.png", encodePhotoPng(picture, {PNG_COLOR_TYPE_RGB, 16})},
        {"rgbKeyed.png", encodePhotoPng(picture, {PNG_COLOR_TYPE_RGB, 8, false, true})},
        {"rgba.png", encodePhotoPng(translucent, {PNG_COLOR_TYPE_RGBA, 8, true})},
        {"lossy.webp", encodePhotoWebp(picture, {})},
        {"lossyAlpha.webp", encodePhotoWebp(translucent, {})},
        {"lossless.webp", encodePhotoWebp(few, lossless)},
        {"animated.webp", encodePhotoWebp(picture, animated)},
        {"plain.heic", encodePhotoHeif(picture, {})},
        {"translucent.heic", encodePhotoHeif(translucent, {})},
        {"deepTurned.heic", encodePhotoHeif(picture, deepTurned)},
        {"grid.heic", encodePhotoHeifGrid(gridded, grid)},
        {"gridDeepTurnedCropped.heic", encodePhotoHeifGrid(gridded, gridTurned)},
        {"plain.avif", encodePhotoHeif(picture, avif)},
        {"translucent.avif", encodePhotoHeif(translucent, avif)},
        {"lossless.avif", encodePhotoHeif(few, avifLossless)},
        {"plain.jxl", encodePhotoJxl(picture, {})},
        {"deepTurned.jxl", encodePhotoJxl(translucent, jxlDeep)},
        {"boxedLossless.jxl", encodePhotoJxl(few, jxlBoxed)},
        {"dated.png", encodePhotoPng(picture, pngDated)},
        {"dated.webp", encodePhotoWebp(picture, webpDated)},
        {"dated.jxl", encodePhotoJxl(picture, jxlDated)},
    };
    for (const Seed& seed : seeds) {
        if (!writeFileBytes(folder + seed.name, seed.bytes)) {
            std::fprintf(stderr, "photo_seeds: cannot write %s%s\n", folder.c_str(), seed.name);
            return 1;
        }
    }
    return 0;
}
