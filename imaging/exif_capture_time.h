// The time a camera records in an Exif block as the picture's capture, DateTimeOriginal.
#pragma once

#include <cstddef>
#include <cstdint>

// The Exif DateTimeOriginal of the first APP1 segment before the scan data of a JPEG file (its
// start of image first) that has one, as seconds since the epoch read as local time; false when
// none does or it is no valid "YYYY:MM:DD HH:MM:SS". Only `size` bytes are looked at, so the
// file's first part is enough. Every offset is checked against the bytes given.
bool jpegCaptureTime(const std::uint8_t* file, std::size_t size, std::int64_t& seconds);

// The same from one Exif block: "Exif\0\0" and its TIFF block, wherever the file kept it.
bool exifBlockCaptureTime(const std::uint8_t* payload, std::size_t size, std::int64_t& seconds);
