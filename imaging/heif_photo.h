// Decoding a HEIF photograph from memory into a SquareShrinker: HEIC (HEVC) and AVIF (AV1), the
// primary image as libheif puts it together (a phone's grid of tiles whole), turned and mirrored
// as its own properties say, 10 and 12 bits brought to 8, alpha laid over black.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/photo_limits.h"
#include "imaging/photo_outcome.h"

struct SquareShrinker;

// What a test may ask of the decode of a grid of HEVC tiles: that libheif put it together whole,
// as it does every other HEIF, rather than the program decode it a band of tiles at a time; and
// to be called after each tile decoded.
struct HeifGridProbe {
    bool whole = false;
    void (*tileDecoded)(void* context) = nullptr;
    void* context = nullptr;
};

// Refused on any failure, with the reason in `reason`, always one of the program's own phrases
// or the size refused. Pictures of more than pixelLimit pixels, or whose decode would hold more
// than heifWholePictureByteLimit, are refused from their header; a grid of HEVC tiles of one size
// is decoded a band of tiles at a time, and judged instead by what a band holds against
// heifTileBandByteLimit. Abandoned, with no reason, once stop (which may be null) is set.
PhotoOutcome decodeHeifSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                              std::uint64_t pixelLimit, const DecodeStop* stop,
                              SquareShrinker& shrinker, char (&reason)[photoReasonSize],
                              const HeifGridProbe* probe = nullptr);

// Whether the first bytes are those of a HEIF still picture: an "ftyp" box whose major brand is
// heic, heix, mif1, msf1, avif or avis.
bool isHeifSignature(const std::uint8_t* data, std::size_t size);

// What libheif and its decoder hold at their peak for a whole picture of that size, judged from
// its header: the decoder's picture and what it keeps beside it, libheif's copy, and the alpha
// plane's the same again by half. AV1 is judged dearer than HEVC; a file that does not say which
// it holds is judged as AV1.
std::uint64_t heifWholePictureBytes(std::uint64_t pixels, int lumaBits, bool alpha, bool hevc);

// The Exif DateTimeOriginal of the primary image of the HEIF file at that path, read through
// libheif, which reads the file's boxes and the Exif block alone; false when it has none.
bool heifCaptureTime(const char* path, std::int64_t& seconds);

// Whether the file's major brand says its pictures are HEVC: heic or heix.
bool isHevcBrand(const std::uint8_t* data, std::size_t size);
