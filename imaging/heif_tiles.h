// A phone's HEIC, a grid item over many HEVC tiles of one size, decoded a band of tiles at a time
// instead of whole: each tile is handed to libheif as a one-picture file of its own, and the
// rows its band makes are coloured on their way to the shrinker, turned, mirrored and cropped as
// the grid's own properties say. Only the tiles the centred square needs are decoded.
#pragma once

#include <libheif/heif.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/heif_boxes.h"
#include "imaging/heif_photo.h"

struct HeifTilePlan {
    HeifBoxes boxes;                 // the file's items and properties
    HeifGridLayout grid;             // tiles across and down, the size they make
    std::uint32_t tileWidth;         // pixels, every tile the same
    std::uint32_t tileHeight;        // pixels
    std::vector<std::size_t> tiles;  // indices into boxes.items, row by row
    std::uint32_t shownWidth;        // pixels, after the grid's transforms
    std::uint32_t shownHeight;       // pixels
    std::int64_t storedX[3];         // stored x = [0] * shown x + [1] * shown y + [2]
    std::int64_t storedY[3];         // stored y, likewise
    bool bandsAreColumns;            // a quarter turn: a shown row is a stored column
};

enum class HeifTileVerdict {
    Tiles,      // a grid the tile path decodes
    Whole,      // anything else: libheif decodes it whole, or refuses it, as before
    Damaged,    // a grid that cannot be put together: missing tiles, tiles of mixed sizes
    EndsEarly,  // a tile's data lies past the file's end
};

HeifTileVerdict planHeifTiles(const std::uint8_t* data, std::size_t size, HeifTilePlan& plan);

// What the tile path holds at its peak, judged from the header: one band's decoded tiles, one
// tile's decoder beside them, and a shown row.
std::uint64_t heifTileBandBytes(const HeifTilePlan& plan, int lumaBits);

// The primary handle gives the grid's own colour profile, which comes before the tiles'.
PhotoOutcome decodeHeifTiles(const std::uint8_t* data, std::size_t size, const HeifTilePlan& plan,
                             const heif_image_handle* primary, std::uint32_t side,
                             const DecodeStop* stop, const HeifGridProbe* probe,
                             SquareShrinker& shrinker, char (&reason)[photoReasonSize]);
