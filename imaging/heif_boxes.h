// The boxes of a HEIF file that say how its primary image is made: its items and their types,
// where each item's data lies, which items a grid is derived from, each item's properties, and
// the grid's own description. Read from the bytes alone, every size checked against what holds
// it, with no decoder behind it: a phone's grid of tiles is decoded tile by tile from this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A run of bytes inside the file.
struct HeifSpan {
    std::size_t offset;  // from the file's first byte
    std::size_t size;    // bytes
};

struct HeifItem {
    std::uint32_t id;
    char type[4];                         // "hvc1", "grid", "Exif", ...
    std::vector<HeifSpan> extents;        // the item's data, in order, empty when it has none
    std::vector<std::uint16_t> property;  // indices into HeifBoxes::properties, in ipma order
    std::vector<std::uint32_t> derived;   // what a grid or an overlay is made of ("dimg"), in order
    std::vector<std::uint32_t> auxiliary;  // the items auxiliary to this one ("auxl"): its alpha
    bool hasAuxiliary;                     // some item is auxiliary to this one
    bool outsideTheFile;                   // its location lies past the file's end: no extents
};

// A property box whole, its header with it.
struct HeifProperty {
    char type[4];   // "hvcC", "ispe", "colr", "irot", "imir", "clap", ...
    HeifSpan box;   // from its size field to its end
    HeifSpan body;  // after its type: a full box's version and flags are its first four bytes
};

struct HeifBoxes {
    std::uint32_t primary;  // the primary item's id
    std::vector<HeifItem> items;
    std::vector<HeifProperty> properties;  // ipco's boxes in order: index 0 is ipma's 1
};

// The grid item's own data: how many tiles across and down, and the picture they make.
struct HeifGridLayout {
    std::uint32_t rows, columns;  // tiles
    std::uint32_t width, height;  // the picture put together, pixels, before any transform
};

// False when the file has no meta box or no primary item. What any box holds is read up to the
// first entry that overruns it, or its container, and kept; an item whose location lies outside
// the file is kept without extents; a property index past ipco's boxes is passed over.
bool readHeifBoxes(const std::uint8_t* data, std::size_t size, HeifBoxes& boxes);

const HeifItem* findHeifItem(const HeifBoxes& boxes, std::uint32_t id);
// The item's first property of that type, or null.
const HeifProperty* findHeifProperty(const HeifBoxes& boxes, const HeifItem& item,
                                     const char* type);

// The ImageGrid description in the item's data. False when it is not one.
bool readHeifGridLayout(const std::uint8_t* data, std::size_t size, const HeifItem& item,
                        HeifGridLayout& layout);

// The canvas an ImageOverlay item ("iovl") describes in its data. False when it is not one.
bool readHeifOverlayCanvas(const std::uint8_t* data, std::size_t size, const HeifItem& item,
                           std::uint32_t& width, std::uint32_t& height);

// The most pixels of any picture libheif makes on its way to the primary image: the primary, the
// items it is derived from, theirs in turn and every one's alpha, each at the size its own
// description gives (a grid's or an overlay's), or else its ispe. libheif makes room for each at
// that size before a pixel of it is decoded, whatever the primary's own size. False when a grid
// or an overlay among them has a description that cannot be read here (its data missing, cut
// short or past its container's end): libheif would read one of its own, of any size.
bool largestHeifCanvasPixels(const std::uint8_t* data, std::size_t size, const HeifBoxes& boxes,
                             std::uint64_t& pixels);

// The width and height an ispe property gives. False when it is cut short.
bool readHeifExtent(const std::uint8_t* data, const HeifProperty& ispe, std::uint32_t& width,
                    std::uint32_t& height);
