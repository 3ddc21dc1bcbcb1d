// Decoding a PNG photograph from memory into a SquareShrinker: any bit depth, grey, grey with
// alpha, palette, RGB or RGBA, interlaced or not. Transparency is laid over black, the
// kaleidoscope's background.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/photo_limits.h"
#include "imaging/photo_outcome.h"

struct SquareShrinker;

// False on any failure, with the library's message or our own in `reason`. Pictures of more
// than pixelLimit pixels are refused from their header.
// Abandoned, with no reason, once stop (which may be null) is set.
PhotoOutcome decodePngSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                             std::uint64_t pixelLimit, const DecodeStop* stop,
                             SquareShrinker& shrinker, char (&reason)[photoReasonSize]);
