// The bounds every photograph is held to before anything is allocated for it.
#pragma once

#include <cstdint>

// Decoded pixels a photograph may have; a larger one is refused from its header alone.
constexpr std::uint64_t photoPixelLimit = 100'000'000;
// Bytes of a photograph file read into memory for its decode.
constexpr std::uint64_t photoFileByteLimit = std::uint64_t(256) << 20;
// Scans of a progressive JPEG: a camera writes about ten; thousands only make a decode crawl.
constexpr int photoScanLimit = 100;
// Bytes libjpeg's whole-picture coefficient buffer may take: a progressive JPEG (or one whose
// components come in scans of their own) keeps every block of the picture until its last scan,
// 128 bytes a block whatever the DCT scale. A larger one is refused from its header: this lets
// progressive photographs of up to about 44 megapixels through with the usual halved colour, 22
// with colour at full size, 67 in grey.
constexpr std::uint64_t jpegCoefficientByteLimit = std::uint64_t(128) << 20;
// What libjpeg may allocate for its large buffers in all: the coefficients and room for the rest.
constexpr long jpegDecoderByteLimit = long(jpegCoefficientByteLimit) + (long(32) << 20);
// Bytes of any one PNG chunk libpng may hold in memory; the pixels stream through and no chunk the
// program reads (the palette, the transparency) comes near it.
constexpr std::uint32_t pngChunkByteLimit = std::uint32_t(1) << 20;
// Bytes libwebp may hold of a whole picture as it decodes: every pixel of a lossless one (four
// bytes each, for its backward references), the alpha plane of a lossy one (one byte each). A
// larger one is refused from its header: lossless photographs of up to 33 megapixels pass, lossy
// ones with alpha of up to the pixel limit, lossy ones without alpha whatever their size.
constexpr std::uint64_t webpWholePictureByteLimit = std::uint64_t(128) << 20;
// Bytes libheif and its decoders may hold of a whole picture as they decode it, judged from the
// header (heifWholePictureBytes). libheif puts the picture together whole (a phone's grid of
// tiles too) before anything of it can be had: this lets 8-bit HEIC pictures through up to 38
// megapixels, 20 at 10 or 12 bits, 8-bit AVIF ones up to 26. A phone's grid of HEVC tiles is not
// put together whole but decoded a band of tiles at a time, and judged by heifTileBandByteLimit.
constexpr std::uint64_t heifWholePictureByteLimit = std::uint64_t(256) << 20;
// Bytes a band of a grid's tiles may hold as it decodes (heifTileBandBytes): the band's decoded
// tiles, one tile's decoder, a row. A band of 512 x 512 tiles across the pixel limit's widest
// picture at 10 bits needs about 40 MB of it.
constexpr std::uint64_t heifTileBandByteLimit = std::uint64_t(64) << 20;
// Bytes libjxl may hold of a whole frame as it decodes: four for each channel of every pixel,
// with its other stores, sixteen a pixel for colour as measured, four more for alpha. This lets
// JPEG XL pictures through up to 16 megapixels, 13 with alpha.
constexpr std::uint64_t jxlWholePictureByteLimit = std::uint64_t(256) << 20;
// Room for a reason given with a failure: a library's message or our own.
constexpr int photoReasonSize = 200;
