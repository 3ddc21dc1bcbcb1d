// libheif 1.15 reaches only the file's top-level items, never a grid's tiles, so each tile is
// written out as the smallest HEIF that holds it (its coding set-up, size and colour, its coded
// data) and decoded by libheif as any picture is: the tiles come out of the same decoder as the
// whole picture would. The stop is looked at between tiles and between rows.
#include "imaging/heif_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "imaging/heif_decoding.h"
#include "imaging/photo_reasons.h"
#include "imaging/square_shrinker.h"

namespace {

bool isType(const char* type, const char* wanted) {
    return std::memcmp(type, wanted, 4) == 0;
}

std::int32_t signedWord(const std::uint8_t* at) {
    return std::int32_t(std::uint32_t(at[0]) << 24 | std::uint32_t(at[1]) << 16 |
                        std::uint32_t(at[2]) << 8 | at[3]);
}

// A step from the shown picture back to the one before the transform: previous x and y from
// the next one's u and v, as [0] * u + [1] * v + [2].
struct Step {
    std::int64_t x[3], y[3];
    std::int64_t width, height;  // the picture after the step
};

// clap's rectangle, its sizes and its centre's offset given as fractions: false when it is not
// one inside the picture.
bool cropStep(const std::uint8_t* data, const HeifProperty& clap, std::int64_t width,
              std::int64_t height, Step& step) {
    if (clap.body.size < 32) {
        return false;
    }
    const std::uint8_t* at = data + clap.body.offset;
    double part[8];
    for (int i = 0; i < 8; ++i) {
        part[i] = double(i % 2 == 0 ? double(signedWord(at + 4 * i))
                                    : double(std::uint32_t(signedWord(at + 4 * i))));
        if (i % 2 == 1 && part[i] <= 0.0) {
            return false;
        }
    }
    const std::int64_t keptWidth = std::llround(part[0] / part[1]);
    const std::int64_t keptHeight = std::llround(part[2] / part[3]);
    const std::int64_t left =
        std::llround(std::floor(part[4] / part[5] + (width - keptWidth) / 2.0));
    const std::int64_t top =
        std::llround(std::floor(part[6] / part[7] + (height - keptHeight) / 2.0));
    if (keptWidth <= 0 || keptHeight <= 0 || left < 0 || top < 0 || left + keptWidth > width ||
        top + keptHeight > height) {
        return false;
    }
    step = {{1, 0, left}, {0, 1, top}, keptWidth, keptHeight};
    return true;
}

// The step of one transformative property, or false when it is none the plan can follow.
bool transformStep(const std::uint8_t* data, const HeifProperty& property, std::int64_t w,
                   std::int64_t h, Step& step) {
    if (isType(property.type, "irot") && property.body.size >= 1) {
        switch (data[property.body.offset] & 3) {
            case 0:
                step = {{1, 0, 0}, {0, 1, 0}, w, h};
                break;
            case 1:  // a quarter turn anticlockwise: the right edge comes to the top
                step = {{0, -1, w - 1}, {1, 0, 0}, h, w};
                break;
            case 2:
                step = {{-1, 0, w - 1}, {0, -1, h - 1}, w, h};
                break;
            default:
                step = {{0, 1, 0}, {-1, 0, h - 1}, h, w};
                break;
        }
        return true;
    }
    if (isType(property.type, "imir") && property.body.size >= 1) {
        // libheif 1.15 reads the axis bit 0 as a mirror top for bottom and 1 as left for right;
        // a grid is read as libheif reads every other HEIF the program shows, whole.
        if ((data[property.body.offset] & 1) == 0) {
            step = {{1, 0, 0}, {0, -1, h - 1}, w, h};
        } else {
            step = {{-1, 0, w - 1}, {0, 1, 0}, w, h};
        }
        return true;
    }
    return isType(property.type, "clap") && cropStep(data, property, w, h, step);
}

// The grid's transforms in its ipma order, each composed into the map from shown to stored.
bool mapTransforms(const std::uint8_t* data, const HeifItem& grid, HeifTilePlan& plan) {
    std::int64_t w = plan.grid.width, h = plan.grid.height;
    std::int64_t mx[3] = {1, 0, 0}, my[3] = {0, 1, 0};
    for (const std::uint16_t index : grid.property) {
        const HeifProperty& property = plan.boxes.properties[index];
        if (!isType(property.type, "irot") && !isType(property.type, "imir") &&
            !isType(property.type, "clap")) {
            continue;
        }
        Step step{};
        if (!transformStep(data, property, w, h, step)) {
            return false;
        }
        for (std::int64_t* m : {mx, my}) {
            const std::int64_t a = m[0], b = m[1], c = m[2];
            m[0] = a * step.x[0] + b * step.y[0];
            m[1] = a * step.x[1] + b * step.y[1];
            m[2] = a * step.x[2] + b * step.y[2] + c;
        }
        w = step.width, h = step.height;
    }
    std::copy(mx, mx + 3, plan.storedX);
    std::copy(my, my + 3, plan.storedY);
    plan.shownWidth = std::uint32_t(w);
    plan.shownHeight = std::uint32_t(h);
    plan.bandsAreColumns = mx[0] == 0;
    return true;
}

HeifTileVerdict planTiles(const std::uint8_t* data, const HeifItem& grid, HeifTilePlan& plan) {
    if (grid.derived.size() != std::size_t(plan.grid.rows) * plan.grid.columns) {
        return HeifTileVerdict::Damaged;
    }
    bool first = true;
    for (const std::uint32_t id : grid.derived) {
        const HeifItem* tile = findHeifItem(plan.boxes, id);
        if (tile == nullptr) {
            return HeifTileVerdict::Damaged;
        }
        if (tile->outsideTheFile) {
            return HeifTileVerdict::EndsEarly;
        }
        const HeifProperty* ispe = findHeifProperty(plan.boxes, *tile, "ispe");
        std::uint32_t width = 0, height = 0;
        if (!isType(tile->type, "hvc1") || tile->hasAuxiliary || tile->extents.empty() ||
            findHeifProperty(plan.boxes, *tile, "hvcC") == nullptr || ispe == nullptr ||
            !readHeifExtent(data, *ispe, width, height) || width == 0 || height == 0) {
            return HeifTileVerdict::Whole;
        }
        if (first) {
            plan.tileWidth = width, plan.tileHeight = height;
            first = false;
        } else if (width != plan.tileWidth || height != plan.tileHeight) {
            return HeifTileVerdict::Damaged;
        }
        plan.tiles.push_back(std::size_t(tile - plan.boxes.items.data()));
    }
    if (std::uint64_t(plan.tileWidth) * plan.grid.columns < plan.grid.width ||
        std::uint64_t(plan.tileHeight) * plan.grid.rows < plan.grid.height) {
        return HeifTileVerdict::Damaged;
    }
    return mapTransforms(data, grid, plan) ? HeifTileVerdict::Tiles : HeifTileVerdict::Whole;
}

// Writes the smallest HEIF that holds one tile: ftyp, meta (hdlr, pitm, iinf, iloc, iprp) and
// the tile's coded data in mdat.
struct TileFile {
    std::vector<std::uint8_t> bytes;

    void put(std::uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            bytes.push_back(std::uint8_t(value >> (8 * i)));
        }
    }
    void put(const char* text) { bytes.insert(bytes.end(), text, text + 4); }
    void put(const std::uint8_t* data, const HeifSpan& span) {
        bytes.insert(bytes.end(), data + span.offset, data + span.offset + span.size);
    }
    std::size_t open(const char* type, int version = -1) {
        const std::size_t start = bytes.size();
        put(0, 4);
        put(type);
        if (version >= 0) {
            put(std::uint64_t(version), 4);  // version 0 and no flags
        }
        return start;
    }
    void close(std::size_t start) {
        const std::uint64_t size = bytes.size() - start;
        for (int i = 0; i < 4; ++i) {
            bytes[start + i] = std::uint8_t(size >> (24 - 8 * i));
        }
    }
};

void writeTileFile(const std::uint8_t* data, const HeifBoxes& boxes, const HeifItem& tile,
                   TileFile& file) {
    file.bytes.clear();
    std::size_t box = file.open("ftyp");
    file.put("heic");
    file.put(0, 4);
    file.put("mif1");
    file.put("heic");
    file.close(box);
    const std::size_t meta = file.open("meta", 0);
    box = file.open("hdlr", 0);
    file.put(0, 4);
    file.put("pict");
    file.put(0, 4);  // three reserved words
    file.put(0, 4);
    file.put(0, 4);
    file.put(0, 1);
    file.close(box);
    box = file.open("pitm", 0);
    file.put(1, 2);
    file.close(box);
    box = file.open("iinf", 0);
    file.put(1, 2);
    const std::size_t entry = file.open("infe");
    file.put(std::uint64_t(2) << 24, 4);  // version 2
    file.put(1, 2);
    file.put(0, 2);
    file.put("hvc1");
    file.put(0, 1);
    file.close(entry);
    file.close(box);
    box = file.open("iloc", 0);
    file.put(0x44, 1);  // 4-byte offsets and lengths, no base offset
    file.put(0, 1);
    file.put(1, 2);
    file.put(1, 2);
    file.put(0, 2);
    file.put(tile.extents.size(), 2);
    std::vector<std::size_t> offsets;
    for (const HeifSpan& extent : tile.extents) {
        offsets.push_back(file.bytes.size());
        file.put(0, 4);
        file.put(extent.size, 4);
    }
    file.close(box);
    const std::size_t iprp = file.open("iprp");
    box = file.open("ipco");
    int count = 0;
    for (const char* type : {"hvcC", "ispe", "colr"}) {
        if (const HeifProperty* property = findHeifProperty(boxes, tile, type)) {
            file.put(data, property->box);
            ++count;
        }
    }
    file.close(box);
    box = file.open("ipma", 0);
    file.put(1, 4);
    file.put(1, 2);
    file.put(std::uint64_t(count), 1);
    for (int k = 1; k <= count; ++k) {
        file.put(std::uint64_t(k == 1 ? 0x80 | k : k), 1);  // the coding set-up is essential
    }
    file.close(box);
    file.close(iprp);
    file.close(meta);
    box = file.open("mdat");
    for (std::size_t k = 0; k < tile.extents.size(); ++k) {
        const std::size_t at = file.bytes.size();
        for (int i = 0; i < 4; ++i) {
            file.bytes[offsets[k] + i] = std::uint8_t(at >> (24 - 8 * i));
        }
        file.put(data, tile.extents[k]);
    }
    file.close(box);
}

// One tile decoded by libheif from its own small file, as stored, at its own depth.
heif_image* decodeTile(const std::uint8_t* data, const HeifTilePlan& plan, std::size_t tile,
                       const heif_decoding_options* options, TileFile& file, heif_error& error) {
    writeTileFile(data, plan.boxes, plan.boxes.items[plan.tiles[tile]], file);
    heif_context* context = heif_context_alloc();
    heif_image_handle* handle = nullptr;
    heif_image* image = nullptr;
    error = {heif_error_Memory_allocation_error, heif_suberror_Unspecified, ""};
    if (context != nullptr) {
        error = heif_context_read_from_memory_without_copy(context, file.bytes.data(),
                                                           file.bytes.size(), nullptr);
    }
    if (error.code == heif_error_Ok) {
        error = heif_context_get_primary_image_handle(context, &handle);
    }
    if (error.code == heif_error_Ok) {
        error = heif_decode_image(handle, &image, heif_colorspace_undefined, heif_chroma_undefined,
                                  options);
    }
    heif_image_handle_release(handle);
    heif_context_free(context);
    if (image != nullptr && (heif_image_get_primary_width(image) != int(plan.tileWidth) ||
                             heif_image_get_primary_height(image) != int(plan.tileHeight))) {
        heif_image_release(image);
        image = nullptr;
        error = {heif_error_Invalid_input, heif_suberror_Unspecified, ""};
    }
    return image;
}

bool stopped(const DecodeStop* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

void tell(char (&reason)[photoReasonSize], const char* phrase) {
    std::snprintf(reason, sizeof reason, "%s", phrase);
}

// The span of stored coordinates `a * s + c` takes for s in [first, first + count).
void storedSpan(std::int64_t a, std::int64_t c, std::int64_t first, std::int64_t count,
                std::int64_t& low, std::int64_t& high) {
    const std::int64_t one = a * first + c, other = a * (first + count - 1) + c;
    low = std::min(one, other), high = std::max(one, other);
}

// The decode of one band: its tiles, their planes, and the shown rows it makes.
struct Band {
    std::vector<heif_image*> images;  // per tile along the band, null for those not needed
    std::vector<HeifPlanes> planes;   // the same tiles' planes

    void release() {
        for (heif_image*& image : images) {
            heif_image_release(image);
            image = nullptr;
        }
    }
};

struct TileRun {
    const std::uint8_t* data;
    const HeifTilePlan& plan;
    const heif_image_handle* primary;
    const DecodeStop* stop;
    const HeifGridProbe* probe;
    SquareShrinker& shrinker;
    const heif_decoding_options* options;
    TileFile file;
    Band band;
    std::vector<std::uint8_t> row;  // one shown row of the square, RGB
};

PhotoOutcome decodeBand(TileRun& run, std::uint32_t index, char (&reason)[photoReasonSize]) {
    const HeifTilePlan& plan = run.plan;
    const SquareShrinker& s = run.shrinker;
    const bool columns = plan.bandsAreColumns;
    const std::int64_t bandSide = columns ? plan.tileWidth : plan.tileHeight;
    const std::int64_t* across = columns ? plan.storedY : plan.storedX;  // along the band
    const std::int64_t* down = columns ? plan.storedX : plan.storedY;    // across the band
    // The shown rows whose stored coordinate across the band falls in it: down[1] is 1 or -1.
    const std::int64_t bandLow = index * bandSide;
    const std::int64_t bandHigh =
        std::min<std::int64_t>(bandLow + bandSide, columns ? plan.grid.width : plan.grid.height);
    std::int64_t rowLow = down[1] * (bandLow - down[2]),
                 rowHigh = down[1] * (bandHigh - 1 - down[2]);
    if (rowLow > rowHigh) {
        std::swap(rowLow, rowHigh);
    }
    rowLow = std::max<std::int64_t>(rowLow, s.cropTop);
    rowHigh = std::min<std::int64_t>(rowHigh, std::int64_t(s.cropTop) + s.cropSide - 1);
    if (rowLow > rowHigh) {
        return PhotoOutcome::Made;
    }
    // The tiles along the band that the square's columns reach.
    std::int64_t low = 0, high = 0;
    storedSpan(across[0], across[2], s.cropLeft, s.cropSide, low, high);
    const std::int64_t tileAlong = columns ? plan.tileHeight : plan.tileWidth;
    for (std::int64_t t = low / tileAlong; t <= high / tileAlong; ++t) {
        if (stopped(run.stop)) {
            return PhotoOutcome::Abandoned;
        }
        const std::size_t tile = columns ? std::size_t(t) * plan.grid.columns + index
                                         : std::size_t(index) * plan.grid.columns + std::size_t(t);
        heif_error error{};
        run.band.images[t] = decodeTile(run.data, plan, tile, run.options, run.file, error);
        if (run.band.images[t] == nullptr) {
            tell(reason, heifErrorReason(error));
            return PhotoOutcome::Refused;
        }
        if (!takeHeifPlanes(run.primary, run.band.images[t], int(plan.tileWidth),
                            int(plan.tileHeight), run.band.planes[t])) {
            tell(reason, run.band.planes[t].damaged ? photoDamaged : photoHeifUnsupported);
            return PhotoOutcome::Refused;
        }
        if (run.probe != nullptr && run.probe->tileDecoded != nullptr) {
            run.probe->tileDecoded(run.probe->context);
        }
    }
    for (std::int64_t y = rowLow; y <= rowHigh; ++y) {
        if (stopped(run.stop)) {
            return PhotoOutcome::Abandoned;
        }
        for (std::uint32_t i = 0; i < s.cropSide; ++i) {
            const std::int64_t x = std::int64_t(s.cropLeft) + i;
            const std::int64_t storedX =
                plan.storedX[0] * x + plan.storedX[1] * y + plan.storedX[2];
            const std::int64_t storedY =
                plan.storedY[0] * x + plan.storedY[1] * y + plan.storedY[2];
            const std::int64_t t = columns ? storedY / plan.tileHeight : storedX / plan.tileWidth;
            heifColourPixel(run.band.planes[t], std::uint32_t(storedX % plan.tileWidth),
                            std::uint32_t(storedY % plan.tileHeight), &run.row[std::size_t(i) * 3]);
        }
        shrinkRow(run.shrinker, std::uint32_t(y), run.row.data(), s.cropLeft, 1, s.cropSide);
    }
    return PhotoOutcome::Made;
}

}  // namespace

HeifTileVerdict planHeifTiles(const std::uint8_t* data, std::size_t size, HeifTilePlan& plan) {
    plan = HeifTilePlan{};
    if (!readHeifBoxes(data, size, plan.boxes)) {
        return HeifTileVerdict::Whole;
    }
    const HeifItem* grid = findHeifItem(plan.boxes, plan.boxes.primary);
    if (grid == nullptr || !isType(grid->type, "grid") || grid->hasAuxiliary ||
        !readHeifGridLayout(data, size, *grid, plan.grid)) {
        return HeifTileVerdict::Whole;
    }
    return planTiles(data, *grid, plan);
}

std::uint64_t heifTileBandBytes(const HeifTilePlan& plan, int lumaBits) {
    const std::uint64_t tilePixels = std::uint64_t(plan.tileWidth) * plan.tileHeight;
    const std::uint64_t perBand = plan.bandsAreColumns ? plan.grid.rows : plan.grid.columns;
    // A decoded tile's planes: luma and at most as much again twice for chroma at 4:4:4.
    const std::uint64_t decoded = tilePixels * (lumaBits > 8 ? 2 : 1) * 3;
    return perBand * decoded + heifWholePictureBytes(tilePixels, lumaBits, false, true) +
           std::uint64_t(plan.shownWidth) * 3;
}

PhotoOutcome decodeHeifTiles(const std::uint8_t* data, std::size_t, const HeifTilePlan& plan,
                             const heif_image_handle* primary, std::uint32_t side,
                             const DecodeStop* stop, const HeifGridProbe* probe,
                             SquareShrinker& shrinker, char (&reason)[photoReasonSize]) {
    heif_decoding_options* options = heif_decoding_options_alloc();
    if (options == nullptr ||
        !beginSquareShrink(shrinker, plan.shownWidth, plan.shownHeight, side)) {
        heif_decoding_options_free(options);
        tell(reason, photoOutOfMemory);
        return PhotoOutcome::Refused;
    }
    options->strict_decoding = 0;
    TileRun run{data, plan, primary, stop, probe, shrinker, options, {}, {}, {}};
    const std::uint32_t perBand = plan.bandsAreColumns ? plan.grid.rows : plan.grid.columns;
    const std::uint32_t bands = plan.bandsAreColumns ? plan.grid.columns : plan.grid.rows;
    PhotoOutcome outcome = PhotoOutcome::Made;
    try {
        run.band.images.assign(perBand, nullptr);
        run.band.planes.assign(perBand, HeifPlanes{});
        run.row.resize(std::size_t(shrinker.cropSide) * 3);
    } catch (const std::bad_alloc&) {
        tell(reason, photoOutOfMemory);
        outcome = PhotoOutcome::Refused;
    }
    for (std::uint32_t band = 0; band < bands && outcome == PhotoOutcome::Made; ++band) {
        outcome = decodeBand(run, band, reason);
        run.band.release();
    }
    heif_decoding_options_free(options);
    return outcome;
}
