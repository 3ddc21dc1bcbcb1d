// Decoding a JPEG photograph from memory into a SquareShrinker, at the smallest DCT scale that
// still leaves the centred square at least the asked side, and reading its Exif orientation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/photo_limits.h"
#include "imaging/photo_outcome.h"

struct SquareShrinker;

// False on any failure, with the reason in `reason` (a library message or our own). Damage the
// decoder could step over counts as failure too: the picture would show it.
// Pictures of more than pixelLimit pixels are refused from their header.
// Abandoned, with no reason, once stop (which may be null) is set.
PhotoOutcome decodeJpegSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                              std::uint64_t pixelLimit, const DecodeStop* stop,
                              SquareShrinker& shrinker, int& orientation,
                              char (&reason)[photoReasonSize]);

// The DCT scale's denominator the decode uses: the largest of 8, 4 and 2 whose scaled centred
// square still has `side` pixels a side, else 1.
unsigned jpegScaleDenominator(std::uint32_t width, std::uint32_t height, std::uint32_t side);
