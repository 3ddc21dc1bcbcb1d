// Decoding a HEIF photograph from memory into a SquareShrinker: HEIC (HEVC) and AVIF (AV1), the
// primary image as libheif puts it together (a phone's grid of tiles whole), turned and mirrored
// as its own properties say, 10 and 12 bits brought to 8, alpha laid over black.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/photo_limits.h"
#include "imaging/photo_outcome.h"

struct SquareShrinker;

// Refused on any failure, with the reason in `reason`, always one of the program's own phrases
// or the size refused. Pictures of more than pixelLimit pixels, or whose decode would hold more
// than heifWholePictureByteLimit, are refused from their header. Abandoned, with no reason, once
// stop (which may be null) is set.
PhotoOutcome decodeHeifSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                              std::uint64_t pixelLimit, const DecodeStop* stop,
                              SquareShrinker& shrinker, char (&reason)[photoReasonSize]);

// Whether the first bytes are those of a HEIF still picture: an "ftyp" box whose major brand is
// heic, heix, mif1, msf1, avif or avis.
bool isHeifSignature(const std::uint8_t* data, std::size_t size);

// What libheif and its decoder hold at their peak for a whole picture of that size, judged from
// its header: the decoder's picture and what it keeps beside it, libheif's copy, and the alpha
// plane's the same again by half. AV1 is judged dearer than HEVC; a file that does not say which
// it holds is judged as AV1.
std::uint64_t heifWholePictureBytes(std::uint64_t pixels, int lumaBits, bool alpha, bool hevc);

// Whether the file's major brand says its pictures are HEVC: heic or heix.
bool isHevcBrand(const std::uint8_t* data, std::size_t size);
