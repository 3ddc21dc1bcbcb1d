#include "imaging/stored_capture_time.h"

#include <cstring>
#include <vector>

#include "imaging/brotli_block.h"
#include "imaging/exif_capture_time.h"

namespace {

// A camera's Exif block is a few kilobytes; a larger one is not read.
constexpr std::uint32_t exifByteLimit = 256 * 1024;
// Chunks or boxes walked past before giving up: a photograph has a few dozen, a PNG of many
// small image-data chunks a few thousand.
constexpr int headerStepLimit = 100000;

std::uint32_t bigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
           std::uint32_t(bytes[2]) << 8 | bytes[3];
}

std::uint32_t littleEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[3]) << 24 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[1]) << 8 | bytes[0];
}

bool readExactly(const StoredFileReader& file, std::uint64_t offset, std::uint8_t* into,
                 std::size_t size) {
    return file.readAt(file.context, offset, into, size) == size;
}

// The time in a block held in memory: a TIFF block, or one already led by "Exif\0\0" as some
// WebP writers store it.
bool heldBlockCaptureTime(const std::uint8_t* block, std::size_t size, std::int64_t& seconds) {
    static constexpr std::uint8_t exifLead[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (size < 8) {
        return false;
    }
    if (std::memcmp(block, exifLead, sizeof exifLead) == 0) {
        return exifBlockCaptureTime(block, size, seconds);
    }
    std::vector<std::uint8_t> payload(exifLead, exifLead + sizeof exifLead);
    payload.insert(payload.end(), block, block + size);
    return exifBlockCaptureTime(payload.data(), payload.size(), seconds);
}

// Up to `size` bytes at `offset`, all of them when `exact`, none when more than a block may be.
bool readBlock(const StoredFileReader& file, std::uint64_t offset, std::uint64_t size, bool exact,
               std::vector<std::uint8_t>& block) {
    if (size > exifByteLimit) {
        return false;
    }
    block.resize(std::size_t(size));
    if (!block.empty()) {
        block.resize(file.readAt(file.context, offset, block.data(), block.size()));
    }
    return !exact || block.size() == size;
}

// The time in a TIFF block of `size` bytes at `offset` in the file.
bool blockCaptureTime(const StoredFileReader& file, std::uint64_t offset, std::uint64_t size,
                      std::int64_t& seconds) {
    std::vector<std::uint8_t> block;
    return readBlock(file, offset, size, true, block) &&
           heldBlockCaptureTime(block.data(), block.size(), seconds);
}

// A JPEG XL Exif box's content: where the TIFF block starts after these four bytes, then it.
bool exifBoxCaptureTime(const std::uint8_t* content, std::size_t size, std::int64_t& seconds) {
    if (size < 4) {
        return false;
    }
    const std::uint32_t start = bigEndian32(content);
    return start < size - 4 && heldBlockCaptureTime(content + 4 + start, size - 4 - start, seconds);
}

// PNG: after the signature, chunks of a 4-byte length, a type, the data and a CRC.
bool pngCaptureTime(const StoredFileReader& file, std::int64_t& seconds) {
    std::uint64_t at = 8;
    for (int step = 0; step < headerStepLimit; ++step) {
        std::uint8_t header[8];
        if (!readExactly(file, at, header, sizeof header)) {
            return false;
        }
        const std::uint32_t length = bigEndian32(header);
        if (length > 0x7FFFFFFFu || std::memcmp(header + 4, "IEND", 4) == 0) {
            return false;
        }
        if (std::memcmp(header + 4, "eXIf", 4) == 0) {
            return blockCaptureTime(file, at + 8, length, seconds);
        }
        at += 12 + std::uint64_t(length);
    }
    return false;
}

// WebP: a RIFF file, chunks of a type, a little-endian length and the data padded to even.
bool webpCaptureTime(const StoredFileReader& file, std::uint64_t riffEnd, std::int64_t& seconds) {
    std::uint64_t at = 12;
    for (int step = 0; step < headerStepLimit && at + 8 <= riffEnd; ++step) {
        std::uint8_t header[8];
        if (!readExactly(file, at, header, sizeof header)) {
            return false;
        }
        const std::uint32_t length = littleEndian32(header + 4);
        if (std::memcmp(header, "EXIF", 4) == 0) {
            return blockCaptureTime(file, at + 8, length, seconds);
        }
        at += 8 + std::uint64_t(length) + (length & 1u);
    }
    return false;
}

// JPEG XL's file format: ISO boxes of a 4-byte size (1: a 64-bit one follows; 0: to the file's
// end) and a type; an Exif box as it is, or compressed in a `brob` box that names it, as cjxl
// writes it.
bool jxlCaptureTime(const StoredFileReader& file, std::int64_t& seconds) {
    std::uint64_t at = 0;
    for (int step = 0; step < headerStepLimit; ++step) {
        std::uint8_t header[20];
        if (!readExactly(file, at, header, 8)) {
            return false;
        }
        std::uint64_t size = bigEndian32(header);
        std::uint64_t headerSize = 8;
        if (size == 1) {
            if (!readExactly(file, at + 8, header + 8, 8)) {
                return false;
            }
            size = std::uint64_t(bigEndian32(header + 8)) << 32 | bigEndian32(header + 12);
            headerSize = 16;
        }
        const bool exif = std::memcmp(header + 4, "Exif", 4) == 0;
        const bool compressed = std::memcmp(header + 4, "brob", 4) == 0 &&
                                readExactly(file, at + headerSize, header + 16, 4) &&
                                std::memcmp(header + 16, "Exif", 4) == 0;
        if (size != 0 && size < headerSize + 4 && (exif || compressed)) {
            return false;
        }
        if (exif || compressed) {
            // The content, or its compressed stream after the inner type; a box running to the
            // file's end says no size, and as much as a block may be is read of it.
            const std::uint64_t start = at + headerSize + (compressed ? 4 : 0);
            const bool sized = size != 0;
            std::vector<std::uint8_t> content;
            if (!readBlock(file, start, sized ? size - (start - at) : exifByteLimit, sized,
                           content)) {
                return false;
            }
            if (compressed) {
                std::vector<std::uint8_t> packed;
                packed.swap(content);
                if (!inflateBrotliBlock(packed.data(), packed.size(), exifByteLimit, content)) {
                    return false;
                }
            }
            return exifBoxCaptureTime(content.data(), content.size(), seconds);
        }
        if (size == 0 || size < headerSize || size > ~std::uint64_t(0) - at) {
            return false;  // the last box, and not the one looked for, or a damaged one
        }
        at += size;
    }
    return false;
}

}  // namespace

bool storedExifCaptureTime(const StoredFileReader& file, std::int64_t& seconds) {
    static constexpr std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr std::uint8_t jxlSignature[12] = {0,   0,   0,    12,   'J',  'X',
                                                      'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    std::uint8_t head[12];
    if (!readExactly(file, 0, head, sizeof head)) {
        return false;
    }
    if (std::memcmp(head, pngSignature, sizeof pngSignature) == 0) {
        return pngCaptureTime(file, seconds);
    }
    if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0) {
        return webpCaptureTime(file, 8 + std::uint64_t(littleEndian32(head + 4)), seconds);
    }
    if (std::memcmp(head, jxlSignature, sizeof jxlSignature) == 0) {
        return jxlCaptureTime(file, seconds);
    }
    return false;
}
