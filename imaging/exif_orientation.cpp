#include "imaging/exif_orientation.h"

#include <cstring>

namespace {

constexpr std::uint16_t orientationTag = 0x0112;
constexpr std::uint16_t shortType = 3;
constexpr std::uint16_t longType =
    4;  // not what the Exif standard says, but some programs write it
constexpr std::size_t exifHeaderSize = 6;  // "Exif\0\0"
constexpr std::size_t entrySize = 12;      // tag, type, count, value or offset

struct TiffReader {
    const std::uint8_t* bytes;  // the TIFF block: byte order, 42, IFD0 offset, ...
    std::size_t size;           // bytes in the block
    bool bigEndian;             // "MM" rather than "II"

    bool read16(std::size_t at, std::uint16_t& value) const {
        if (at > size || size - at < 2) {
            return false;
        }
        value = bigEndian ? std::uint16_t(bytes[at] << 8 | bytes[at + 1])
                          : std::uint16_t(bytes[at + 1] << 8 | bytes[at]);
        return true;
    }
    bool read32(std::size_t at, std::uint32_t& value) const {
        std::uint16_t first = 0, second = 0;
        if (!read16(at, first) || !read16(at + 2, second)) {
            return false;
        }
        value =
            bigEndian ? std::uint32_t(first) << 16 | second : std::uint32_t(second) << 16 | first;
        return true;
    }
};

}  // namespace

int exifOrientation(const std::uint8_t* payload, std::size_t size) {
    if (payload == nullptr || size < exifHeaderSize + 8 ||
        std::memcmp(payload, "Exif\0\0", exifHeaderSize) != 0) {
        return uprightOrientation;
    }
    TiffReader tiff{payload + exifHeaderSize, size - exifHeaderSize, false};
    if (tiff.bytes[0] == 'M' && tiff.bytes[1] == 'M') {
        tiff.bigEndian = true;
    } else if (tiff.bytes[0] != 'I' || tiff.bytes[1] != 'I') {
        return uprightOrientation;
    }
    std::uint16_t magic = 0;
    std::uint32_t directory = 0;
    std::uint16_t entries = 0;
    if (!tiff.read16(2, magic) || magic != 42 || !tiff.read32(4, directory) ||
        !tiff.read16(directory, entries)) {
        return uprightOrientation;
    }
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = std::size_t(directory) + 2 + std::size_t(i) * entrySize;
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
    constexpr std::uint8_t app1 = 0xE1, startOfScan = 0xDA, endOfImage = 0xD9;
    std::size_t at = 2;  // past the start of image
    while (file != nullptr && at + 4 <= size) {
        if (file[at] != 0xFF) {
            ++at;  // bytes between segments: libjpeg passes over them too
            continue;
        }
        const std::uint8_t code = file[at + 1];
        if (code == 0xFF) {
            ++at;  // a fill byte before the marker
            continue;
        }
        const bool bare = code == 0x01 || code == 0xD8 || (code >= 0xD0 && code <= 0xD7);
        if (bare) {
            at += 2;
            continue;
        }
        if (code == startOfScan || code == endOfImage) {
            break;
        }
        const std::size_t length = std::size_t(file[at + 2]) << 8 | file[at + 3];
        if (length < 2 || length > size - at - 2) {
            break;
        }
        if (code == app1) {
            const int orientation = exifOrientation(file + at + 4, length - 2);
            if (orientation != uprightOrientation) {
                return orientation;
            }
        }
        at += 2 + length;
    }
    return uprightOrientation;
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
