// Decoding a WebP photograph from memory into a SquareShrinker: lossy or lossless, with or
// without alpha (laid over black, the kaleidoscope's background), and the first frame of an
// animated one. libwebp crops the centred square and scales it down to the asked side itself,
// so a large photograph never costs its full size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/photo_limits.h"
#include "imaging/photo_outcome.h"

struct SquareShrinker;

// Refused on any failure, with the reason in `reason`, always one of the program's own phrases
// or the size refused. Pictures of more than pixelLimit pixels are refused from their header.
// Abandoned, with no reason, once stop (which may be null) is set.
PhotoOutcome decodeWebpSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                              std::uint64_t pixelLimit, const DecodeStop* stop,
                              SquareShrinker& shrinker, char (&reason)[photoReasonSize]);

// Whether the first bytes are those of a WebP file: "RIFF", the size, "WEBP".
bool isWebpSignature(const std::uint8_t* data, std::size_t size);
