#include "imaging/stored_capture_time.h"

#include <cstring>
#include <vector>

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

// The time in `size` bytes at `offset` (at most that many, to the file's end, when not `exact`):
// a TIFF block, or one already led by "Exif\0\0" as some WebP writers store it.
bool blockCaptureTime(const StoredFileReader& file, std::uint64_t offset, std::uint64_t size,
                      bool exact, std::int64_t& seconds) {
    static constexpr std::uint8_t exifLead[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (size < 8 || size > exifByteLimit) {
        return false;
    }
    std::vector<std::uint8_t> payload(exifLead, exifLead + sizeof exifLead);
    payload.resize(sizeof exifLead + std::size_t(size));
    const std::size_t got =
        file.readAt(file.context, offset, payload.data() + sizeof exifLead, std::size_t(size));
    if (got < 8 || (exact && got != size)) {
        return false;
    }
    payload.resize(sizeof exifLead + got);
    const bool led = std::memcmp(payload.data() + sizeof exifLead, exifLead, 6) == 0;
    return exifBlockCaptureTime(payload.data() + (led ? sizeof exifLead : 0),
                                payload.size() - (led ? sizeof exifLead : 0), seconds);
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
            return blockCaptureTime(file, at + 8, length, true, seconds);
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
            return blockCaptureTime(file, at + 8, length, true, seconds);
        }
        at += 8 + std::uint64_t(length) + (length & 1u);
    }
    return false;
}

// JPEG XL's file format: ISO boxes of a 4-byte size (1: a 64-bit one follows; 0: to the file's
// end) and a type. The Exif box's content is where the TIFF block starts after four bytes that
// say so, then the block.
bool jxlCaptureTime(const StoredFileReader& file, std::int64_t& seconds) {
    std::uint64_t at = 0;
    for (int step = 0; step < headerStepLimit; ++step) {
        std::uint8_t header[16];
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
        if (size == 0 && !exif) {
            return false;  // the last box, and not the one looked for
        }
        if (size != 0 && size < headerSize + (exif ? 4 : 0)) {
            return false;
        }
        if (exif) {
            // A box running to the file's end says no size: as much as a block may be is asked
            // for, and what comes back is the block.
            std::uint8_t lead[4];
            if (!readExactly(file, at + headerSize, lead, sizeof lead)) {
                return false;
            }
            const std::uint64_t start = at + headerSize + 4 + bigEndian32(lead);
            if (size == 0) {
                return blockCaptureTime(file, start, exifByteLimit, false, seconds);
            }
            return start < at + size &&
                   blockCaptureTime(file, start, at + size - start, true, seconds);
        }
        if (size > ~std::uint64_t(0) - at) {
            return false;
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
