#include "imaging/exif_capture_time.h"

#include <cctype>
#include <ctime>

#include "imaging/exif_blocks.h"

namespace {

constexpr std::uint16_t exifDirectoryTag = 0x8769;  // in IFD0: where the Exif IFD lies
constexpr std::uint16_t dateTimeOriginalTag = 0x9003;
constexpr std::uint16_t asciiType = 2;
constexpr std::uint16_t longType = 4;
constexpr std::size_t dateTimeLength = 19;  // "YYYY:MM:DD HH:MM:SS", then its NUL

// The entry of the directory with that tag, or 0.
std::size_t findEntry(const TiffReader& tiff, std::uint32_t directory, std::uint16_t wanted) {
    std::uint16_t entries = 0;
    if (!tiff.read16(directory, entries)) {
        return 0;
    }
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = std::size_t(directory) + 2 + std::size_t(i) * exifEntrySize;
        std::uint16_t tag = 0;
        if (!tiff.read16(entry, tag)) {
            return 0;
        }
        if (tag == wanted) {
            return entry;
        }
    }
    return 0;
}

bool readNumber(const std::uint8_t* text, int digits, int low, int high, int& number) {
    number = 0;
    for (int i = 0; i < digits; ++i) {
        if (!std::isdigit(text[i])) {
            return false;
        }
        number = number * 10 + (text[i] - '0');
    }
    return number >= low && number <= high;
}

// "YYYY:MM:DD HH:MM:SS" as local time; cameras that know no time write blanks or zeros.
bool readDateTime(const std::uint8_t* text, std::int64_t& seconds) {
    std::tm parts{};
    int year = 0, month = 0;
    const bool read = readNumber(text, 4, 1800, 9999, year) && text[4] == ':' &&
                      readNumber(text + 5, 2, 1, 12, month) && text[7] == ':' &&
                      readNumber(text + 8, 2, 1, 31, parts.tm_mday) && text[10] == ' ' &&
                      readNumber(text + 11, 2, 0, 23, parts.tm_hour) && text[13] == ':' &&
                      readNumber(text + 14, 2, 0, 59, parts.tm_min) && text[16] == ':' &&
                      readNumber(text + 17, 2, 0, 60, parts.tm_sec);
    if (!read) {
        return false;
    }
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_isdst = -1;
    seconds = std::int64_t(std::mktime(&parts));
    return true;
}

}  // namespace

bool exifBlockCaptureTime(const std::uint8_t* payload, std::size_t size, std::int64_t& seconds) {
    TiffReader tiff{};
    std::uint32_t directory = 0;
    if (!openExifBlock(payload, size, tiff, directory)) {
        return false;
    }
    const std::size_t pointer = findEntry(tiff, directory, exifDirectoryTag);
    std::uint16_t type = 0;
    std::uint32_t exifDirectory = 0;
    if (pointer == 0 || !tiff.read16(pointer + 2, type) || type != longType ||
        !tiff.read32(pointer + 8, exifDirectory)) {
        return false;
    }
    const std::size_t entry = findEntry(tiff, exifDirectory, dateTimeOriginalTag);
    std::uint32_t count = 0, offset = 0;
    if (entry == 0 || !tiff.read16(entry + 2, type) || type != asciiType ||
        !tiff.read32(entry + 4, count) || count < dateTimeLength ||
        !tiff.read32(entry + 8, offset) || offset > tiff.size ||
        tiff.size - offset < dateTimeLength) {
        return false;
    }
    return readDateTime(tiff.bytes + offset, seconds);
}

bool jpegCaptureTime(const std::uint8_t* file, std::size_t size, std::int64_t& seconds) {
    if (file == nullptr || size < 3 || file[0] != 0xFF || file[1] != 0xD8 || file[2] != 0xFF) {
        return false;
    }
    return findJpegApp1(file, size, [&seconds](const std::uint8_t* payload, std::size_t length) {
        return exifBlockCaptureTime(payload, length, seconds);
    });
}
