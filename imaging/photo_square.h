// A photograph of any size and shape made into the upright square the kaleidoscope shows: JPEG,
// PNG, WebP, HEIF (HEIC and AVIF) or JPEG XL, told apart by their first bytes and not by any
// name; cropped to the centred square, averaged down by area or enlarged smoothly to the asked
// side, and turned as the camera recorded. Needs no GL, so it runs on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/photo_limits.h"
#include "imaging/photo_outcome.h"

struct PhotoSquare {
    std::vector<std::uint8_t> pixels;  // RGB, side x side, rows top first, upright
    std::uint32_t side;                // pixels
};

// Refused on any failure (not a picture, damaged, too large, out of memory), with a short reason.
// Pictures of more than pixelLimit pixels are refused before anything is allocated for them.
// Abandoned, with no reason, once stop (which may be null) is set.
PhotoOutcome decodePhotoSquare(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                               PhotoSquare& square, std::string& reason,
                               std::uint64_t pixelLimit = photoPixelLimit,
                               const DecodeStop* stop = nullptr);

// The first bytes of a JPEG, PNG, WebP, HEIF or JPEG XL file: a file is judged by them before the
// rest is read.
constexpr std::size_t photoSignatureSize = 12;
bool looksLikePhoto(const std::uint8_t* data, std::size_t size);
