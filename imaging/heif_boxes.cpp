// Every read goes through a Cursor that knows where the box holding it ends: a size that runs
// past its container, a count larger than its bytes could hold, an offset past the file's end,
// all make the reading fail rather than read beyond. References and locations are gathered as
// they come and tied to their items at the end, since the boxes may come in any order.
#include "imaging/heif_boxes.h"

#include <algorithm>
#include <cstring>

namespace {

struct Cursor {
    const std::uint8_t* data;  // the file
    std::size_t at;            // the next byte to read
    std::size_t end;           // one past the last byte this cursor may read
    bool good = true;          // no read has overrun

    std::size_t left() const { return good && at < end ? end - at : 0; }

    std::uint64_t read(int bytes) {
        if (left() < std::size_t(bytes)) {
            good = false;
            return 0;
        }
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) {
            value = value << 8 | data[at++];
        }
        return value;
    }
    std::uint8_t u8() { return std::uint8_t(read(1)); }
    std::uint16_t u16() { return std::uint16_t(read(2)); }
    std::uint32_t u32() { return std::uint32_t(read(4)); }
    void skip(std::size_t bytes) {
        if (left() < bytes) {
            good = false;
        } else {
            at += bytes;
        }
    }
};

struct Box {
    char type[4];
    std::size_t start;  // its size field
    Cursor body;        // after its type (or its 64-bit size)
};

bool isType(const Box& box, const char* type) {
    return std::memcmp(box.type, type, 4) == 0;
}

// The next box inside `parent`, with `parent` moved past it.
bool nextBox(Cursor& parent, Box& box) {
    box.start = parent.at;
    std::uint64_t size = parent.read(4);
    const std::uint64_t type = parent.read(4);
    if (!parent.good) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        box.type[i] = char(type >> (24 - 8 * i));
    }
    if (size == 1) {
        size = parent.read(8);
    } else if (size == 0) {
        size = parent.end - box.start;  // to the end of what holds it
    }
    const std::size_t header = parent.at - box.start;
    if (!parent.good || size < header || size - header > parent.left()) {
        parent.good = false;
        return false;
    }
    box.body = Cursor{parent.data, parent.at, parent.at + std::size_t(size - header)};
    parent.at = box.body.end;
    return true;
}

struct Location {
    std::uint32_t item;
    int method;  // 0 an offset into the file, 1 into the meta box's idat; others not read
    std::vector<HeifSpan> extents;
};

struct Reference {
    char type[4];
    std::uint32_t from;
    std::vector<std::uint32_t> to;
};

struct Association {
    std::uint32_t item;
    std::vector<std::uint16_t> property;  // ipma's indices, 1 for ipco's first box
};

struct Gathered {
    std::vector<Location> locations;
    std::vector<Reference> references;
    std::vector<Association> associations;
    HeifSpan idat{0, 0};
};

// Each reader below takes what its box holds up to the first entry that overruns or makes no
// sense, and keeps what came before it: libheif reads a file with a spoilt box at its end too,
// and what the program judges before libheif reads the file must be found in such a one as well.

void readItemInfo(Box& box, HeifBoxes& boxes) {
    Cursor& in = box.body;
    const int version = in.u8();
    in.skip(3);
    const std::uint32_t count = version == 0 ? in.u16() : in.u32();
    for (std::uint32_t i = 0; i < count && in.good; ++i) {
        Box entry{};
        if (!nextBox(in, entry) || !isType(entry, "infe")) {
            return;
        }
        Cursor& e = entry.body;
        const int entryVersion = e.u8();
        e.skip(3);
        HeifItem item{};
        if (entryVersion >= 2) {
            item.id = entryVersion == 2 ? e.u16() : e.u32();
            e.u16();  // protection index
            const std::uint32_t type = e.u32();
            for (int k = 0; k < 4; ++k) {
                item.type[k] = char(type >> (24 - 8 * k));
            }
        } else {
            item.id = e.u16();  // an old entry names no type
        }
        if (!e.good) {
            return;
        }
        boxes.items.push_back(item);
    }
}

void readLocations(Box& box, Gathered& gathered) {
    Cursor& in = box.body;
    const int version = in.u8();
    in.skip(3);
    const int sizes = in.u8();
    const int more = in.u8();
    const int offsetSize = sizes >> 4, lengthSize = sizes & 15, baseSize = more >> 4;
    const int indexSize = version == 1 || version == 2 ? more & 15 : 0;
    for (const int s : {offsetSize, lengthSize, baseSize, indexSize}) {
        if (s != 0 && s != 4 && s != 8) {
            return;
        }
    }
    if (version > 2) {
        return;
    }
    const std::uint32_t count = version < 2 ? in.u16() : in.u32();
    for (std::uint32_t i = 0; i < count && in.good; ++i) {
        Location location{};
        location.item = version < 2 ? in.u16() : in.u32();
        location.method = version == 0 ? 0 : in.u16() & 15;
        const std::uint16_t reference = in.u16();
        const std::uint64_t base = in.read(baseSize);
        const std::uint16_t extents = in.u16();
        for (std::uint16_t k = 0; k < extents && in.good; ++k) {
            in.read(indexSize);
            const std::uint64_t offset = in.read(offsetSize);
            const std::uint64_t length = in.read(lengthSize);
            if (base > ~std::uint64_t(0) - offset) {
                return;
            }
            // A length of 0 is the whole of what the offset is into, to its end; kept as such.
            location.extents.push_back({std::size_t(base + offset), std::size_t(length)});
        }
        if (reference != 0) {
            location.method = -1;  // in another file
        }
        if (in.good) {
            gathered.locations.push_back(std::move(location));
        }
    }
}

void readReferences(Box& box, Gathered& gathered) {
    Cursor& in = box.body;
    const int version = in.u8();
    in.skip(3);
    Box entry{};
    while (in.left() > 0 && nextBox(in, entry)) {
        Cursor& e = entry.body;
        Reference reference{};
        std::memcpy(reference.type, entry.type, 4);
        reference.from = version == 0 ? e.u16() : e.u32();
        const std::uint16_t count = e.u16();
        for (std::uint16_t k = 0; k < count && e.good; ++k) {
            reference.to.push_back(version == 0 ? e.u16() : e.u32());
        }
        if (!e.good) {
            return;
        }
        gathered.references.push_back(std::move(reference));
    }
}

void readAssociations(Cursor& e, Gathered& gathered) {
    const int version = e.u8();
    e.skip(2);
    const bool wide = (e.u8() & 1) != 0;
    const std::uint32_t count = e.u32();
    for (std::uint32_t i = 0; i < count && e.good; ++i) {
        Association association{};
        association.item = version < 1 ? e.u16() : e.u32();
        const int links = e.u8();
        for (int k = 0; k < links && e.good; ++k) {
            association.property.push_back(wide ? e.u16() & 0x7FFF : e.u8() & 0x7F);
        }
        if (e.good) {
            gathered.associations.push_back(std::move(association));
        }
    }
}

void readProperties(Box& box, HeifBoxes& boxes, Gathered& gathered) {
    Cursor& in = box.body;
    Box child{};
    while (in.left() > 0 && nextBox(in, child)) {
        if (isType(child, "ipco")) {
            Box property{};
            while (child.body.left() > 0 && nextBox(child.body, property)) {
                HeifProperty record{};
                std::memcpy(record.type, property.type, 4);
                record.box = {property.start, property.body.end - property.start};
                record.body = {property.body.at, property.body.end - property.body.at};
                boxes.properties.push_back(record);
            }
        } else if (isType(child, "ipma")) {
            readAssociations(child.body, gathered);
        }
    }
}

bool readMeta(Box& meta, HeifBoxes& boxes, Gathered& gathered) {
    Cursor& in = meta.body;
    in.skip(4);  // version and flags
    Box box{};
    bool primary = false;
    while (in.left() > 0 && nextBox(in, box)) {
        if (isType(box, "pitm")) {
            const int version = box.body.u8();
            box.body.skip(3);
            boxes.primary = version == 0 ? box.body.u16() : box.body.u32();
            primary = box.body.good;
        } else if (isType(box, "iinf")) {
            readItemInfo(box, boxes);
        } else if (isType(box, "iloc")) {
            readLocations(box, gathered);
        } else if (isType(box, "iref")) {
            readReferences(box, gathered);
        } else if (isType(box, "iprp")) {
            readProperties(box, boxes, gathered);
        } else if (isType(box, "idat")) {
            gathered.idat = {box.body.at, box.body.end - box.body.at};
        }
    }
    return primary;
}

HeifItem* findItem(HeifBoxes& boxes, std::uint32_t id) {
    for (HeifItem& item : boxes.items) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

// Each location made an offset into the file, checked to lie inside it.
bool placeExtents(const Location& location, const HeifSpan& idat, std::size_t size,
                  HeifItem& item) {
    if (location.method != 0 && location.method != 1) {
        return true;  // left without extents: not data this reader can hand over
    }
    const HeifSpan within = location.method == 0 ? HeifSpan{0, size} : idat;
    for (const HeifSpan& extent : location.extents) {
        if (extent.offset > within.size) {
            return false;
        }
        const std::size_t room = within.size - extent.offset;
        const std::size_t length = extent.size == 0 ? room : extent.size;
        if (length > room) {
            return false;
        }
        item.extents.push_back({within.offset + extent.offset, length});
    }
    return true;
}

void tieTogether(const Gathered& gathered, std::size_t size, HeifBoxes& boxes) {
    // A location outside the file spoils its own item alone, as it does for libheif: the item is
    // left without data, and said to be so.
    for (const Location& location : gathered.locations) {
        HeifItem* item = findItem(boxes, location.item);
        if (item != nullptr && !placeExtents(location, gathered.idat, size, *item)) {
            item->extents.clear();
            item->outsideTheFile = true;
        }
    }
    for (const Reference& reference : gathered.references) {
        if (std::memcmp(reference.type, "dimg", 4) == 0) {
            HeifItem* from = findItem(boxes, reference.from);
            if (from != nullptr) {
                from->derived = reference.to;
            }
        } else if (std::memcmp(reference.type, "auxl", 4) == 0) {
            for (const std::uint32_t to : reference.to) {
                if (HeifItem* master = findItem(boxes, to)) {
                    master->hasAuxiliary = true;
                    master->auxiliary.push_back(reference.from);
                }
            }
        }
    }
    for (const Association& association : gathered.associations) {
        HeifItem* item = findItem(boxes, association.item);
        for (const std::uint16_t index : association.property) {
            if (item != nullptr && index != 0 && index <= boxes.properties.size()) {
                item->property.push_back(std::uint16_t(index - 1));
            }
        }
    }
}

}  // namespace

bool readHeifBoxes(const std::uint8_t* data, std::size_t size, HeifBoxes& boxes) {
    boxes = HeifBoxes{};
    Cursor file{data, 0, size};
    Box box{};
    while (file.left() > 0 && nextBox(file, box)) {
        if (isType(box, "meta")) {
            Gathered gathered;
            if (!readMeta(box, boxes, gathered)) {
                return false;
            }
            tieTogether(gathered, size, boxes);
            return true;
        }
    }
    return false;
}

const HeifItem* findHeifItem(const HeifBoxes& boxes, std::uint32_t id) {
    for (const HeifItem& item : boxes.items) {
        if (item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

const HeifProperty* findHeifProperty(const HeifBoxes& boxes, const HeifItem& item,
                                     const char* type) {
    for (const std::uint16_t index : item.property) {
        const HeifProperty& property = boxes.properties[index];
        if (std::memcmp(property.type, type, 4) == 0) {
            return &property;
        }
    }
    return nullptr;
}

// A cursor over the first bytes of the item's data, gathered across its extents into bytes: not
// good where an extent lies past the file's end.
template <std::size_t count>
Cursor itemStart(const std::uint8_t* data, std::size_t size, const HeifItem& item,
                 std::uint8_t (&bytes)[count]) {
    std::size_t have = 0;
    for (const HeifSpan& extent : item.extents) {
        for (std::size_t i = 0; i < extent.size && have < count; ++i) {
            if (extent.offset + i >= size) {
                return Cursor{bytes, 0, 0, false};
            }
            bytes[have++] = data[extent.offset + i];
        }
    }
    return Cursor{bytes, 0, have};
}

bool readHeifGridLayout(const std::uint8_t* data, std::size_t size, const HeifItem& item,
                        HeifGridLayout& layout) {
    // At most twelve bytes: version, flags, rows and columns less one, then 16- or 32-bit sizes.
    std::uint8_t bytes[12] = {};
    Cursor in = itemStart(data, size, item, bytes);
    const int version = in.u8();
    const bool wide = (in.u8() & 1) != 0;
    layout.rows = in.u8() + 1u;
    layout.columns = in.u8() + 1u;
    layout.width = wide ? in.u32() : in.u16();
    layout.height = wide ? in.u32() : in.u16();
    return in.good && version == 0 && layout.width > 0 && layout.height > 0;
}

bool readHeifOverlayCanvas(const std::uint8_t* data, std::size_t size, const HeifItem& item,
                           std::uint32_t& width, std::uint32_t& height) {
    // At most eighteen bytes: version, flags, the fill colour's four 16-bit channels, then 16- or
    // 32-bit sizes.
    std::uint8_t bytes[18] = {};
    Cursor in = itemStart(data, size, item, bytes);
    const int version = in.u8();
    const bool wide = (in.u8() & 1) != 0;
    in.skip(8);
    width = wide ? in.u32() : in.u16();
    height = wide ? in.u32() : in.u16();
    return in.good && version == 0;
}

namespace {

bool itemIs(const HeifItem& item, const char* type) {
    return std::memcmp(item.type, type, 4) == 0;
}

// False for a grid or an overlay whose description cannot be read.
bool describedPixels(const std::uint8_t* data, std::size_t size, const HeifBoxes& boxes,
                     const HeifItem& item, std::uint64_t& pixels) {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    HeifGridLayout grid{};
    const HeifProperty* ispe = findHeifProperty(boxes, item, "ispe");
    if (itemIs(item, "grid")) {
        if (!readHeifGridLayout(data, size, item, grid)) {
            return false;
        }
        width = grid.width, height = grid.height;
    } else if (itemIs(item, "iovl")) {
        if (!readHeifOverlayCanvas(data, size, item, width, height)) {
            return false;
        }
    } else if (ispe == nullptr || !readHeifExtent(data, *ispe, width, height)) {
        width = height = 0;
    }
    pixels = std::uint64_t(width) * height;
    return true;
}

}  // namespace

bool largestHeifCanvasPixels(const std::uint8_t* data, std::size_t size, const HeifBoxes& boxes,
                             std::uint64_t& pixels) {
    // By index into the items, each looked at once however often it is referred to.
    std::vector<bool> seen(boxes.items.size(), false);
    std::vector<std::uint32_t> waiting = {boxes.primary};
    pixels = 0;
    while (!waiting.empty()) {
        const HeifItem* item = findHeifItem(boxes, waiting.back());
        waiting.pop_back();
        if (item == nullptr || seen[std::size_t(item - boxes.items.data())]) {
            continue;
        }
        seen[std::size_t(item - boxes.items.data())] = true;
        std::uint64_t described = 0;
        if (!describedPixels(data, size, boxes, *item, described)) {
            return false;
        }
        pixels = std::max(pixels, described);
        waiting.insert(waiting.end(), item->derived.begin(), item->derived.end());
        waiting.insert(waiting.end(), item->auxiliary.begin(), item->auxiliary.end());
    }
    return true;
}

bool readHeifExtent(const std::uint8_t* data, const HeifProperty& ispe, std::uint32_t& width,
                    std::uint32_t& height) {
    Cursor in{data, ispe.body.offset, ispe.body.offset + ispe.body.size};
    in.skip(4);  // version and flags
    width = in.u32();
    height = in.u32();
    return in.good;
}
