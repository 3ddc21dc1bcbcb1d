// Writes a PNG picture as a HEIC stored as a phone stores it, a grid of HEVC tiles, through the
// tests' grid writer: for the photograph fuzzer's seeds (scripts/photo-seeds) and for trying the
// program on a phone-like file of any size.
//   heic_grid PICTURE.png OUT.heic [TILE_SIDE [WIDTH HEIGHT]]
// TILE_SIDE is 64 unless given (phones use 512); WIDTH and HEIGHT enlarge the picture first, each
// pixel taken from the nearest one of the picture.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "support/heif_grid_fixture.h"
#include "support/png_file.h"

namespace {

RgbaPicture pictureOf(const RgbImage& image, int width, int height) {
    RgbaPicture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float* from = image.at(int(std::int64_t(x) * image.width / width),
                                         int(std::int64_t(y) * image.height / height));
            std::uint8_t* to = picture.at(x, y);
            for (int c = 0; c < 3; ++c) {
                to[c] = std::uint8_t(from[c] + 0.5f);
            }
            to[3] = 255;
        }
    }
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: heic_grid PICTURE.png OUT.heic [TILE_SIDE [WIDTH HEIGHT]]\n");
        return 2;
    }
    RgbImage image;
    if (!decodePng(argv[1], image) || image.width == 0 || image.height == 0) {
        std::fprintf(stderr, "heic_grid: %s is no PNG picture\n", argv[1]);
        return 1;
    }
    HeifGridOptions options;
    options.tileSide = argc > 3 ? std::atoi(argv[3]) : 64;
    const int width = argc == 6 ? std::atoi(argv[4]) : image.width;
    const int height = argc == 6 ? std::atoi(argv[5]) : image.height;
    if (options.tileSide < 64 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "heic_grid: tiles of at least 64 pixels, and a size above 0\n");
        return 2;
    }
    try {
        const PhotoBytes bytes = encodePhotoHeifGrid(pictureOf(image, width, height), options);
        if (!writeFileBytes(argv[2], bytes)) {
            std::fprintf(stderr, "heic_grid: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "heic_grid: %s\n", error.what());
        return 1;
    }
    return 0;
}
