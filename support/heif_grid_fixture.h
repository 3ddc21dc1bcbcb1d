// A HEIC as a phone stores it, for the tests and benchmarks: a grid item over many HEVC tiles of
// one size, each tile coded by libheif's own encoder as a picture of its own and its coded data,
// coding set-up and size taken out of that file, then the grid written around them, turned,
// mirrored and cropped by its own properties in the order given.
#pragma once

#include <vector>

#include "support/photo_fixtures.h"

// One of the grid item's transformative properties.
struct HeifGridTransform {
    enum Kind { Rotate, Mirror, Crop } kind;
    int value;                     // Rotate: quarter turns anticlockwise; Mirror: imir's axis bit
    int left, top, width, height;  // Crop: the rectangle kept of the picture as it stands then
};

struct HeifGridOptions {
    int tileSide = 64;  // tiles are square; the picture's last ones are padded with its edge pixels
    int bitDepth = 8;   // 8 or 10
    int quality = 90;
    std::vector<HeifGridTransform> transforms;  // the grid item's, applied in this order
    // For the tests of a damaged file: where in idat the grid's description is said to start
    // (its length as written), and an empty free box of this many bytes right after idat (none
    // below 8).
    int descriptionOffset = 0;
    int freeBoxAfterIdat = 0;
};

// The picture's width and height in pixels stored as the grid's; its alpha is not stored.
PhotoBytes encodePhotoHeifGrid(const RgbaPicture& picture, const HeifGridOptions& options);
