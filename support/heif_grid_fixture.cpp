// The tiles' files are read by a box walk of this file's own, not by the program's reader, so that
// a fault in the one is not hidden by the same fault in the other.
#include "support/heif_grid_fixture.h"

#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

#include "support/heif_jxl_fixtures.h"

namespace {

std::uint64_t readBig(const PhotoBytes& bytes, std::size_t at, int count) {
    if (at + std::size_t(count) > bytes.size()) {
        throw std::runtime_error("grid fixture: a tile's file is cut short");
    }
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}

// The body of the first box of that type directly inside [from, to): its start and end.
bool childBox(const PhotoBytes& bytes, std::size_t from, std::size_t to, const char* type,
              std::size_t& start, std::size_t& body, std::size_t& end) {
    while (from + 8 <= to) {
        const std::size_t size = std::size_t(readBig(bytes, from, 4));
        if (size < 8 || from + size > to) {
            throw std::runtime_error("grid fixture: a box of a tile's file overruns");
        }
        if (std::memcmp(&bytes[from + 4], type, 4) == 0) {
            start = from, body = from + 8, end = from + size;
            return true;
        }
        from += size;
    }
    return false;
}

struct CodedTile {
    PhotoBytes hvcC, ispe, colr;  // property boxes whole
    PhotoBytes data;              // the coded picture
};

PhotoBytes boxCopy(const PhotoBytes& bytes, std::size_t start, std::size_t end) {
    return PhotoBytes(bytes.begin() + long(start), bytes.begin() + long(end));
}

// What a one-picture HEIC from libheif's encoder holds: its item 1 (hvc1), whose properties
// are ipco's boxes, and its data at one iloc extent.
CodedTile takeTile(const PhotoBytes& file) {
    std::size_t start = 0, meta = 0, metaEnd = 0, body = 0, end = 0;
    if (!childBox(file, 0, file.size(), "meta", start, meta, metaEnd)) {
        throw std::runtime_error("grid fixture: no meta box");
    }
    meta += 4;
    std::size_t iinf = 0, iinfEnd = 0;
    if (!childBox(file, meta, metaEnd, "iinf", start, iinf, iinfEnd) || iinf + 26 > iinfEnd ||
        std::memcmp(&file[iinf + 22], "hvc1", 4) != 0) {
        throw std::runtime_error("grid fixture: the tile was not coded as one hvc1 picture");
    }
    CodedTile tile;
    std::size_t iprp = 0, iprpEnd = 0, ipco = 0, ipcoEnd = 0;
    childBox(file, meta, metaEnd, "iprp", start, iprp, iprpEnd);
    childBox(file, iprp, iprpEnd, "ipco", start, ipco, ipcoEnd);
    for (auto [type, copy] : {std::pair{"hvcC", &tile.hvcC}, std::pair{"ispe", &tile.ispe},
                              std::pair{"colr", &tile.colr}}) {
        if (childBox(file, ipco, ipcoEnd, type, start, body, end)) {
            *copy = boxCopy(file, start, end);
        }
    }
    if (!childBox(file, meta, metaEnd, "iloc", start, body, end)) {
        throw std::runtime_error("grid fixture: no iloc");
    }
    const int version = file[body];
    const int sizes = file[body + 4], more = file[body + 5];
    std::size_t at = body + 6;
    const std::uint64_t count = readBig(file, at, version < 2 ? 2 : 4);
    at += version < 2 ? 2 : 4;
    if (count != 1 || version > 1) {
        throw std::runtime_error("grid fixture: a tile was coded as a grid of its own");
    }
    at += 2 + (version == 1 ? 2 : 0) + 2;  // item, construction method, data reference
    const std::uint64_t base = readBig(file, at, more >> 4);
    at += std::size_t(more >> 4);
    const std::uint64_t extents = readBig(file, at, 2);
    at += 2;
    for (std::uint64_t k = 0; k < extents; ++k) {
        at += version == 1 ? std::size_t(more & 15) : 0;
        const std::uint64_t offset = base + readBig(file, at, sizes >> 4);
        at += std::size_t(sizes >> 4);
        const std::uint64_t length = readBig(file, at, sizes & 15);
        at += std::size_t(sizes & 15);
        if (offset + length > file.size()) {
            throw std::runtime_error("grid fixture: a tile's data lies past its file");
        }
        tile.data.insert(tile.data.end(), file.begin() + long(offset),
                         file.begin() + long(offset + length));
    }
    if (tile.hvcC.empty() || tile.ispe.empty() || tile.data.empty()) {
        throw std::runtime_error("grid fixture: a tile's file lacks its set-up or data");
    }
    return tile;
}

// The picture's tile at (column, row), its pixels past the picture's edge its edge repeated.
RgbaPicture tileOf(const RgbaPicture& picture, int side, int column, int row) {
    RgbaPicture tile;
    tile.width = tile.height = side;
    tile.pixels.resize(std::size_t(side) * side * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int px = std::min(column * side + x, picture.width - 1);
            const int py = std::min(row * side + y, picture.height - 1);
            std::memcpy(tile.at(x, y), picture.at(px, py), 3);
            tile.at(x, y)[3] = 255;
        }
    }
    return tile;
}

struct Writer {
    PhotoBytes bytes;

    void put(std::uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            bytes.push_back(std::uint8_t(value >> (8 * i)));
        }
    }
    void put(const char* text) { bytes.insert(bytes.end(), text, text + 4); }
    void put(const PhotoBytes& more) { bytes.insert(bytes.end(), more.begin(), more.end()); }
    // Opens a box; close() with what this returns writes its size.
    std::size_t open(const char* type, int version = -1, std::uint32_t flags = 0) {
        const std::size_t start = bytes.size();
        put(0, 4);
        put(type);
        if (version >= 0) {
            put(std::uint64_t(version), 1);
            put(flags, 3);
        }
        return start;
    }
    void close(std::size_t start) {
        const std::size_t size = bytes.size() - start;
        for (int i = 0; i < 4; ++i) {
            bytes[start + i] = std::uint8_t(size >> (24 - 8 * i));
        }
    }
};

PhotoBytes transformBox(const HeifGridTransform& t, int& width, int& height) {
    Writer w;
    if (t.kind == HeifGridTransform::Rotate) {
        const std::size_t box = w.open("irot");
        w.put(std::uint64_t(t.value & 3), 1);
        w.close(box);
        if (t.value % 2 != 0) {
            std::swap(width, height);
        }
    } else if (t.kind == HeifGridTransform::Mirror) {
        const std::size_t box = w.open("imir");
        w.put(std::uint64_t(t.value & 1), 1);
        w.close(box);
    } else {
        // clap's centre is given as an offset from the picture's, in halves of a pixel.
        const std::size_t box = w.open("clap");
        const std::int64_t across = 2 * t.left + t.width - width;
        const std::int64_t down = 2 * t.top + t.height - height;
        for (const std::int64_t part :
             {std::int64_t(t.width), std::int64_t(1), std::int64_t(t.height), std::int64_t(1),
              across, std::int64_t(2), down, std::int64_t(2)}) {
            w.put(std::uint64_t(std::uint32_t(std::int32_t(part))), 4);
        }
        w.close(box);
        width = t.width, height = t.height;
    }
    return w.bytes;
}

}  // namespace

PhotoBytes encodePhotoHeifGrid(const RgbaPicture& picture, const HeifGridOptions& options) {
    const int side = options.tileSide;
    const int columns = (picture.width + side - 1) / side;
    const int rows = (picture.height + side - 1) / side;
    if (columns > 256 || rows > 256) {
        throw std::runtime_error("grid fixture: more than 256 tiles across or down");
    }
    HeifOptions tileOptions;
    tileOptions.bitDepth = options.bitDepth;
    tileOptions.quality = options.quality;
    std::vector<CodedTile> tiles;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            tiles.push_back(
                takeTile(encodePhotoHeif(tileOf(picture, side, column, row), tileOptions)));
        }
    }
    const std::uint32_t count = std::uint32_t(tiles.size());

    // ipco: each tile's hvcC, the tiles' ispe, the grid's ispe, the colour the tiles' files
    // gave (if any), then the grid's transforms.
    std::vector<PhotoBytes> properties;
    for (const CodedTile& tile : tiles) {
        properties.push_back(tile.hvcC);
    }
    const std::uint32_t tileExtent = count + 1, gridExtent = count + 2, colour = count + 3;
    const bool coloured = !tiles[0].colr.empty();
    properties.push_back(tiles[0].ispe);
    Writer ispe;
    const std::size_t ispeBox = ispe.open("ispe", 0);
    ispe.put(std::uint64_t(picture.width), 4);
    ispe.put(std::uint64_t(picture.height), 4);
    ispe.close(ispeBox);
    properties.push_back(ispe.bytes);
    if (coloured) {
        properties.push_back(tiles[0].colr);
    }
    const std::uint32_t firstTransform = coloured ? colour + 1 : colour;
    int width = picture.width, height = picture.height;
    for (const HeifGridTransform& t : options.transforms) {
        properties.push_back(transformBox(t, width, height));
    }
    const bool wideIndices = properties.size() > 127;

    Writer w;
    std::size_t box = w.open("ftyp");
    w.put("heic");
    w.put(0, 4);
    w.put("mif1");
    w.put("heic");
    w.close(box);
    const std::size_t meta = w.open("meta", 0);
    box = w.open("hdlr", 0);
    w.put(0, 4);
    w.put("pict");
    w.put(0, 4);  // three reserved words
    w.put(0, 4);
    w.put(0, 4);
    w.put(0, 1);
    w.close(box);
    box = w.open("pitm", 0);
    w.put(1, 2);
    w.close(box);
    box = w.open("iinf", 0);
    w.put(count + 1, 2);
    for (std::uint32_t id = 1; id <= count + 1; ++id) {
        // The tiles are hidden, as a phone hides them: only the grid is a picture to show.
        const std::size_t entry = w.open("infe", 2, id == 1 ? 0 : 1);
        w.put(id, 2);
        w.put(0, 2);
        w.put(id == 1 ? "grid" : "hvc1");
        w.put(0, 1);
        w.close(entry);
    }
    w.close(box);
    box = w.open("iref", 0);
    const std::size_t dimg = w.open("dimg");
    w.put(1, 2);
    w.put(count, 2);
    for (std::uint32_t id = 2; id <= count + 1; ++id) {
        w.put(id, 2);
    }
    w.close(dimg);
    w.close(box);
    // The grid's description in idat, the tiles' data in mdat at offsets patched in below.
    const bool wideSizes = picture.width > 0xFFFF || picture.height > 0xFFFF;
    Writer grid;
    grid.put(0, 1);
    grid.put(wideSizes ? 1 : 0, 1);
    grid.put(std::uint64_t(rows - 1), 1);
    grid.put(std::uint64_t(columns - 1), 1);
    grid.put(std::uint64_t(picture.width), wideSizes ? 4 : 2);
    grid.put(std::uint64_t(picture.height), wideSizes ? 4 : 2);
    box = w.open("iloc", 1);
    w.put(0x44, 1);  // 4-byte offsets and lengths
    w.put(0x00, 1);  // no base offset, no extent index
    w.put(count + 1, 2);
    w.put(1, 2);
    w.put(1, 2);  // in idat
    w.put(0, 2);
    w.put(1, 2);
    w.put(std::uint64_t(options.descriptionOffset), 4);
    w.put(grid.bytes.size(), 4);
    std::vector<std::size_t> offsetFields;
    for (std::uint32_t id = 2; id <= count + 1; ++id) {
        w.put(id, 2);
        w.put(0, 2);
        w.put(0, 2);
        w.put(1, 2);
        offsetFields.push_back(w.bytes.size());
        w.put(0, 4);
        w.put(tiles[id - 2].data.size(), 4);
    }
    w.close(box);
    box = w.open("idat");
    w.put(grid.bytes);
    w.close(box);
    if (options.freeBoxAfterIdat >= 8) {
        box = w.open("free");
        for (int i = 8; i < options.freeBoxAfterIdat; ++i) {
            w.put(0, 1);
        }
        w.close(box);
    }
    const std::size_t iprp = w.open("iprp");
    box = w.open("ipco");
    for (const PhotoBytes& property : properties) {
        w.put(property);
    }
    w.close(box);
    box = w.open("ipma", 0, wideIndices ? 1 : 0);
    w.put(count + 1, 4);
    auto link = [&](std::uint32_t index, bool essential) {
        if (wideIndices) {
            w.put((essential ? 0x8000u : 0u) | index, 2);
        } else {
            w.put((essential ? 0x80u : 0u) | index, 1);
        }
    };
    w.put(1, 2);
    w.put((coloured ? 2 : 1) + options.transforms.size(), 1);
    link(gridExtent, false);
    if (coloured) {
        link(colour, false);
    }
    for (std::size_t k = 0; k < options.transforms.size(); ++k) {
        link(std::uint32_t(firstTransform + k), true);
    }
    // Each tile's links end with its size, so that a test can find it.
    for (std::uint32_t id = 2; id <= count + 1; ++id) {
        w.put(id, 2);
        w.put(coloured ? 3 : 2, 1);
        link(id - 1, true);
        if (coloured) {
            link(colour, false);
        }
        link(tileExtent, false);
    }
    w.close(box);
    w.close(iprp);
    w.close(meta);
    box = w.open("mdat");
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::size_t at = w.bytes.size();
        for (int i = 0; i < 4; ++i) {
            w.bytes[offsetFields[k] + i] = std::uint8_t(at >> (24 - 8 * i));
        }
        w.put(tiles[k].data);
    }
    w.close(box);
    return w.bytes;
}
