// The one entry of the photographs' decoder module, which holds the HEIC and AVIF decoder
// (libheif), the JPEG XL decoder (libjxl) and the Brotli block reader with their libraries: the
// program opens the module the first time a photograph of those kinds is decoded or dated
// (shell/photo_decoder_loader.cpp), so that a run that meets none never loads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/photo_limits.h"
#include "imaging/photo_outcome.h"

struct HeifGridProbe;
struct SquareShrinker;

// The name the entry is exported under.
constexpr const char* photoDecoderEntryName = "glimmerdalePhotoDecoders";

// The functions of imaging/heif_photo.h, imaging/jxl_photo.h and imaging/brotli_block.h that
// need the libraries, as the module holds them.
struct PhotoDecoderTable {
    std::size_t tableSize;  // sizeof(PhotoDecoderTable) as the module was built: a module of
                            // another build, whose table may differ, is refused
    PhotoOutcome (*decodeHeifSquare)(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                                     std::uint64_t pixelLimit, const DecodeStop* stop,
                                     SquareShrinker& shrinker, char (&reason)[photoReasonSize],
                                     const HeifGridProbe* probe);
    PhotoOutcome (*decodeJxlSquare)(const std::uint8_t* data, std::size_t size, std::uint32_t side,
                                    std::uint64_t pixelLimit, const DecodeStop* stop,
                                    SquareShrinker& shrinker, char (&reason)[photoReasonSize]);
    bool (*heifCaptureTime)(const char* path, std::int64_t& seconds);
    bool (*inflateBrotliBlock)(const std::uint8_t* data, std::size_t size, std::size_t limit,
                               std::vector<std::uint8_t>& block);
};

// The module's table, which lives as long as the module.
using PhotoDecoderEntry = const PhotoDecoderTable* (*)();
