#include "imaging/exif_orientation.h"

#include "imaging/exif_blocks.h"

namespace {

constexpr std::uint16_t orientationTag = 0x0112;
constexpr std::uint16_t shortType = 3;
constexpr std::uint16_t longType =
    4;  // not what the Exif standard says, but some programs write it

}  // namespace

int exifOrientation(const std::uint8_t* payload, std::size_t size) {
    TiffReader tiff{};
    std::uint32_t directory = 0;
    std::uint16_t entries = 0;
    if (!openExifBlock(payload, size, tiff, directory) || !tiff.read16(directory, entries)) {
        return uprightOrientation;
    }
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = std::size_t(directory) + 2 + std::size_t(i) * exifEntrySize;
        std::uint16_t tag = 0, type = 0;
        std::uint32_t count = 0;
        if (!tiff.read16(entry, tag) || !tiff.read16(entry + 2, type) ||
            !tiff.read32(entry + 4, count)) {
            return uprightOrientation;
        }
        if (tag != orientationTag) {
            continue;
        }
        // One value of either size sits at the front of the entry's four value bytes.
        std::uint16_t shortValue = 0;
        std::uint32_t value = 0;
        if (type == shortType && tiff.read16(entry + 8, shortValue)) {
            value = shortValue;
        } else if (type != longType || !tiff.read32(entry + 8, value)) {
            return uprightOrientation;
        }
        if (count != 1 || value < 1 || value > 8) {
            return uprightOrientation;
        }
        return int(value);
    }
    return uprightOrientation;
}

int jpegFileOrientation(const std::uint8_t* file, std::size_t size) {
    int orientation = uprightOrientation;
    findJpegApp1(file, size, [&orientation](const std::uint8_t* payload, std::size_t length) {
        orientation = exifOrientation(payload, length);
        return orientation != uprightOrientation;
    });
    return orientation;
}

void orientSquare(std::uint8_t* pixels, std::uint8_t* spare, std::uint32_t side, int orientation) {
    if (orientation <= uprightOrientation || orientation > 8) {
        return;
    }
    const std::size_t bytes = std::size_t(side) * side * 3;
    std::memcpy(spare, pixels, bytes);
    const std::uint32_t last = side - 1;
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            // The stored pixel that the upright one at (x, y) shows.
            std::uint32_t sx = x, sy = y;
            switch (orientation) {
                case 2:
                    sx = last - x;
                    break;
                case 3:
                    sx = last - x;
                    sy = last - y;
                    break;
                case 4:
                    sy = last - y;
                    break;
                case 5:
                    sx = y;
                    sy = x;
                    break;
                case 6:
                    sx = y;
                    sy = last - x;
                    break;
                case 7:
                    sx = last - y;
                    sy = last - x;
                    break;
                case 8:
                    sx = last - y;
                    sy = x;
                    break;
            }
            std::memcpy(pixels + (std::size_t(y) * side + x) * 3,
                        spare + (std::size_t(sy) * side + sx) * 3, 3);
        }
    }
}
