// The orientation a camera records in a JPEG's Exif segment, and turning an upright square by it.
#pragma once

#include <cstddef>
#include <cstdint>

// Exif's orientation values: how the stored rows must be turned or mirrored to stand upright.
// 1 upright, 2 mirrored left to right, 3 turned half a turn, 4 mirrored top to bottom,
// 5 mirrored about the main diagonal, 6 to be turned a quarter clockwise, 7 mirrored about the
// other diagonal, 8 to be turned a quarter anticlockwise.
constexpr int uprightOrientation = 1;

// The orientation tag of IFD0 in the payload of an APP1 segment ("Exif\0\0" and a TIFF block);
// 1 when the payload is no Exif block, holds no tag or a value outside 1 to 8. Every offset is
// checked against the payload's size.
int exifOrientation(const std::uint8_t* payload, std::size_t size);

// The orientation of the first APP1 segment before the scan data of a JPEG file whose whole bytes
// are given (its start of image first) that gives one other than upright; 1 when none does. The
// segments are read where they lie, never copied.
int jpegFileOrientation(const std::uint8_t* file, std::size_t size);

// Stands the RGB square (side x side, rows top first) upright, using `spare`, a buffer of the same
// size, and leaving the result in `pixels`.
void orientSquare(std::uint8_t* pixels, std::uint8_t* spare, std::uint32_t side, int orientation);
