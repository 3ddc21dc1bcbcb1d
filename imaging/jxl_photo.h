// Decoding a JPEG XL photograph from memory into a SquareShrinker: 8 bits or more brought to 8,
// grey or colour, alpha laid over black, turned as its orientation says, and the first frame of
// an animation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/photo_limits.h"
#include "imaging/photo_outcome.h"

struct SquareShrinker;

// Refused on any failure, with the reason in `reason`, always one of the program's own phrases
// or the size refused. Pictures of more than pixelLimit pixels, or whose decode would hold more
// than jxlWholePictureByteLimit, are refused from their header. Abandoned, with no reason, once
// stop (which may be null) is set.
PhotoOutcome decodeJxlSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                             std::uint64_t pixelLimit, const DecodeStop* stop,
                             SquareShrinker& shrinker, char (&reason)[photoReasonSize]);

// Whether the first bytes are those of a JPEG XL file: its bare codestream (FF 0A) or its
// container's signature box.
bool isJxlSignature(const std::uint8_t* data, std::size_t size);
