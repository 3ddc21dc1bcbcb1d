// The capture time kept in the Exif block of a PNG (its eXIf chunk), a WebP (its EXIF chunk) or
// a JPEG XL file (its Exif box). Each keeps the block where its writer chose, often after the
// picture's data, so the file is walked a chunk or box header at a time, never read whole.
#pragma once

#include <cstddef>
#include <cstdint>

// A file read at any offset: up to `size` bytes from `offset` into `into`, the count read, fewer
// only at the file's end or on a failure.
struct StoredFileReader {
    void* context;
    std::size_t (*readAt)(void* context, std::uint64_t offset, std::uint8_t* into,
                          std::size_t size);
};

// The DateTimeOriginal of the file's first Exif block, as exifBlockCaptureTime reads it; false
// for any other kind of file, one without a block, one whose block is larger than a camera's or
// damaged, and for a JPEG XL block its writer compressed.
bool storedExifCaptureTime(const StoredFileReader& file, std::int64_t& seconds);
