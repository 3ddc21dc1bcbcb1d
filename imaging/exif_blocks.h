// Reading the Exif blocks of a JPEG file where they lie: the APP1 segments before the scan data,
// and the TIFF block inside one, every offset checked against the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr std::size_t exifHeaderSize = 6;  // "Exif\0\0"
constexpr std::size_t exifEntrySize = 12;  // tag, type, count, value or offset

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

// The TIFF block of an APP1 payload ("Exif\0\0", the byte order, 42) and the offset of its IFD0;
// false when the payload is no Exif block.
inline bool openExifBlock(const std::uint8_t* payload, std::size_t size, TiffReader& tiff,
                          std::uint32_t& directory) {
    if (payload == nullptr || size < exifHeaderSize + 8 ||
        std::memcmp(payload, "Exif\0\0", exifHeaderSize) != 0) {
        return false;
    }
    tiff = TiffReader{payload + exifHeaderSize, size - exifHeaderSize, false};
    if (tiff.bytes[0] == 'M' && tiff.bytes[1] == 'M') {
        tiff.bigEndian = true;
    } else if (tiff.bytes[0] != 'I' || tiff.bytes[1] != 'I') {
        return false;
    }
    std::uint16_t magic = 0;
    return tiff.read16(2, magic) && magic == 42 && tiff.read32(4, directory);
}

// Calls found(payload, size) for each APP1 segment before the scan data of a JPEG file whose
// bytes are given (its start of image first), until it returns true; true when one did.
template <typename Found>
bool findJpegApp1(const std::uint8_t* file, std::size_t size, Found found) {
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
        if (code == app1 && found(file + at + 4, length - 2)) {
            return true;
        }
        at += 2 + length;
    }
    return false;
}
