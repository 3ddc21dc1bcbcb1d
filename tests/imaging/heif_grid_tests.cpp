// A phone's HEIC, a grid item over many HEVC tiles, decoded a band of tiles at a time: the
// quarters of the picture where they belong for grids of every shape, the eight ways its
// properties turn and mirror it and its crop, the same square as libheif's own whole decode of
// the file, damaged grids refused with their reason, the stop looked at between tiles, and only
// the tiles the centred square needs decoded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/heif_boxes.h"
#include "imaging/heif_photo.h"
#include "imaging/photo_reasons.h"
#include "imaging/square_shrinker.h"
#include "support/heif_grid_fixture.h"
#include "support/photo_fixtures.h"

namespace {

constexpr Rgba red{220, 30, 40, 255};
constexpr Rgba green{30, 200, 60, 255};
constexpr Rgba blue{40, 50, 210, 255};
constexpr Rgba white{240, 240, 240, 255};
constexpr Rgba upright[4] = {red, green, blue, white};

// The square a decode makes, and how many tiles it decoded on the way.
struct GridSquare {
    PhotoOutcome outcome;
    std::string reason;
    std::uint32_t side;
    std::vector<std::uint8_t> rgb;
    int tiles;
};

void countTile(void* context) {
    ++*static_cast<int*>(context);
}

GridSquare decodeGrid(const PhotoBytes& bytes, std::uint32_t side, bool whole = false) {
    GridSquare square{PhotoOutcome::Refused, "", 0, {}, 0};
    HeifGridProbe probe;
    probe.whole = whole;
    probe.tileDecoded = countTile;
    probe.context = &square.tiles;
    SquareShrinker shrinker{};
    char reason[photoReasonSize] = "";
    square.outcome = decodeHeifSquare(bytes.data(), bytes.size(), side, 100'000'000, nullptr,
                                      shrinker, reason, &probe);
    square.reason = reason;
    if (square.outcome == PhotoOutcome::Made) {
        square.side = shrinker.side;
        square.rgb.resize(std::size_t(shrinker.side) * shrinker.side * 3);
        finishSquareShrink(shrinker, square.rgb.data());
    }
    return square;
}

// The pixel at the middle of a quarter: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
const std::uint8_t* quarterCentre(const GridSquare& square, int quarter) {
    const std::uint32_t x = square.side / 4 + (quarter % 2) * square.side / 2;
    const std::uint32_t y = square.side / 4 + (quarter / 2) * square.side / 2;
    return &square.rgb[(std::size_t(y) * square.side + x) * 3];
}

void expectQuarters(const GridSquare& square, const Rgba (&want)[4], const std::string& where) {
    ASSERT_EQ(square.outcome, PhotoOutcome::Made) << where << ": " << square.reason;
    for (int q = 0; q < 4; ++q) {
        const std::uint8_t* got = quarterCentre(square, q);
        const std::string at = where + " quarter " + std::to_string(q);
        EXPECT_NEAR(got[0], want[q].red, 12) << at;
        EXPECT_NEAR(got[1], want[q].green, 12) << at;
        EXPECT_NEAR(got[2], want[q].blue, 12) << at;
    }
}

// The tile path's square beside libheif's whole decode of the same file: the same decoder and
// colours, so the same to within a level or two where the tiles' edges meet.
void expectAsLibheifPutsItTogether(const PhotoBytes& bytes, std::uint32_t side,
                                   const std::string& where) {
    const GridSquare tiles = decodeGrid(bytes, side);
    const GridSquare whole = decodeGrid(bytes, side, true);
    ASSERT_EQ(tiles.outcome, PhotoOutcome::Made) << where << ": " << tiles.reason;
    ASSERT_EQ(whole.outcome, PhotoOutcome::Made) << where << ": " << whole.reason;
    EXPECT_GT(tiles.tiles, 0) << where << ": not decoded by tiles";
    EXPECT_EQ(whole.tiles, 0) << where;
    ASSERT_EQ(tiles.side, whole.side) << where;
    int largest = 0;
    double total = 0;
    for (std::size_t i = 0; i < tiles.rgb.size(); ++i) {
        const int difference = std::abs(int(tiles.rgb[i]) - int(whole.rgb[i]));
        largest = std::max(largest, difference);
        total += difference;
    }
    EXPECT_LE(largest, 2) << where;
    EXPECT_LE(total / double(tiles.rgb.size()), 0.5) << where;
}

// ---- Grids of every shape ----

struct ShapeCase {
    const char* name;
    int width, height;  // the picture's, pixels
    int tileSide;
    int bitDepth;
    int tilesAcross, tilesDown;
    int tilesNeeded;  // those the centred square reaches
};

void PrintTo(const ShapeCase& c, std::ostream* out) {
    *out << c.name;
}

class HeifGridShape : public testing::TestWithParam<ShapeCase> {};

TEST_P(HeifGridShape, PutsEveryTileInItsPlaceCroppedToThePicture) {
    const ShapeCase& c = GetParam();
    HeifGridOptions options;
    options.tileSide = c.tileSide;
    options.bitDepth = c.bitDepth;
    const PhotoBytes bytes =
        encodePhotoHeifGrid(quarteredPicture(c.width, c.height, upright), options);
    HeifBoxes boxes;
    ASSERT_TRUE(readHeifBoxes(bytes.data(), bytes.size(), boxes)) << c.name;
    const HeifItem* grid = findHeifItem(boxes, boxes.primary);
    HeifGridLayout layout{};
    ASSERT_NE(grid, nullptr) << c.name;
    ASSERT_TRUE(readHeifGridLayout(bytes.data(), bytes.size(), *grid, layout)) << c.name;
    EXPECT_EQ(int(layout.columns), c.tilesAcross) << c.name;
    EXPECT_EQ(int(layout.rows), c.tilesDown) << c.name;
    EXPECT_EQ(grid->derived.size(), std::size_t(c.tilesAcross * c.tilesDown)) << c.name;

    const std::uint32_t side = std::uint32_t(std::min(c.width, c.height));
    const GridSquare square = decodeGrid(bytes, side);
    expectQuarters(square, upright, c.name);
    EXPECT_EQ(square.tiles, c.tilesNeeded) << c.name;
    // The square's far corner is the picture's, not the padding past it in the last tiles.
    const std::uint8_t* corner = &square.rgb[(std::size_t(side) * side - 1) * 3];
    EXPECT_NEAR(corner[0], white.red, 16) << c.name;
    EXPECT_NEAR(corner[2], white.blue, 16) << c.name;
    expectAsLibheifPutsItTogether(bytes, side, c.name);
}

const ShapeCase shapeCases[] = {
    {"threeByTwoCutInsideTheLastTiles", 170, 110, 64, 8, 3, 2, 6},
    {"oneTile", 50, 40, 64, 8, 1, 1, 1},
    {"tall", 60, 300, 64, 8, 1, 5, 2},
    {"wide", 300, 60, 64, 8, 5, 1, 2},
    {"tenBits", 170, 110, 64, 10, 3, 2, 6},
    {"exactlyTheTiles", 256, 128, 64, 8, 4, 2, 4},
};
INSTANTIATE_TEST_SUITE_P(Shapes, HeifGridShape, testing::ValuesIn(shapeCases),
                         [](const testing::TestParamInfo<ShapeCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- The grid's turn, mirror and crop ----

using T = HeifGridTransform;

struct TransformCase {
    const char* name;
    std::vector<HeifGridTransform> transforms;  // in the grid's ipma order
    int stored[4];  // which upright quarter each stored quarter holds (TL, TR, BL, BR)
};

void PrintTo(const TransformCase& c, std::ostream* out) {
    *out << c.name;
}

class HeifGridTransforms : public testing::TestWithParam<TransformCase> {};

// Each case is stored as Exif's orientation of the same turn stores it, so that shown it is
// upright; libheif's whole decode of the same file is the reference for every one. libheif 1.15
// reads imir's axis bit 1 as a mirror left for right, 0 as top for bottom.
TEST_P(HeifGridTransforms, StandThePictureUprightAsLibheifDoes) {
    const TransformCase& c = GetParam();
    Rgba stored[4];
    for (int q = 0; q < 4; ++q) {
        stored[q] = upright[c.stored[q]];
    }
    HeifGridOptions options;
    options.tileSide = 64;
    options.transforms = c.transforms;
    const PhotoBytes bytes = encodePhotoHeifGrid(quarteredPicture(180, 120, stored), options);
    expectQuarters(decodeGrid(bytes, 48), upright, c.name);
    expectAsLibheifPutsItTogether(bytes, 48, c.name);
}

const TransformCase transformCases[] = {
    {"none", {}, {0, 1, 2, 3}},
    {"mirroredLeftForRight", {{T::Mirror, 1, 0, 0, 0, 0}}, {1, 0, 3, 2}},
    {"halfTurn", {{T::Rotate, 2, 0, 0, 0, 0}}, {3, 2, 1, 0}},
    {"mirroredTopForBottom", {{T::Mirror, 0, 0, 0, 0, 0}}, {2, 3, 0, 1}},
    {"turnedAndMirrored", {{T::Rotate, 1, 0, 0, 0, 0}, {T::Mirror, 0, 0, 0, 0, 0}}, {0, 2, 1, 3}},
    {"quarterTurnClockwise", {{T::Rotate, 3, 0, 0, 0, 0}}, {1, 3, 0, 2}},
    {"turnedAndMirroredTheOtherWay",
     {{T::Rotate, 3, 0, 0, 0, 0}, {T::Mirror, 0, 0, 0, 0, 0}},
     {3, 1, 2, 0}},
    {"quarterTurnAnticlockwise", {{T::Rotate, 1, 0, 0, 0, 0}}, {2, 0, 3, 1}},
    // The same turn as turnedAndMirrored, its two steps the other way round.
    {"mirroredThenTurned", {{T::Mirror, 1, 0, 0, 0, 0}, {T::Rotate, 1, 0, 0, 0, 0}}, {0, 2, 1, 3}},
    // The crop is centred on the quarters' meeting point, so they keep their places.
    {"cropped", {{T::Crop, 0, 30, 12, 120, 96}}, {0, 1, 2, 3}},
    {"croppedThenTurned",
     {{T::Crop, 0, 30, 12, 120, 96}, {T::Rotate, 3, 0, 0, 0, 0}},
     {1, 3, 0, 2}},
    {"turnedThenCropped", {{T::Rotate, 3, 0, 0, 0, 0}, {T::Crop, 0, 8, 50, 104, 80}}, {1, 3, 0, 2}},
};
INSTANTIATE_TEST_SUITE_P(EightWaysAndCrops, HeifGridTransforms, testing::ValuesIn(transformCases),
                         [](const testing::TestParamInfo<TransformCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Damaged grids ----

// The offset of the first box of that type, found by its four letters.
std::size_t boxAt(const PhotoBytes& bytes, const char* type) {
    for (std::size_t at = 4; at + 4 <= bytes.size(); ++at) {
        if (std::memcmp(&bytes[at], type, 4) == 0) {
            return at - 4;
        }
    }
    ADD_FAILURE() << "no " << type << " box";
    return 0;
}

std::size_t lastBoxAt(const PhotoBytes& bytes, const char* type) {
    std::size_t found = 0;
    for (std::size_t at = 4; at + 4 <= bytes.size(); ++at) {
        if (std::memcmp(&bytes[at], type, 4) == 0) {
            found = at - 4;
        }
    }
    return found;
}

std::uint32_t boxSize(const PhotoBytes& bytes, std::size_t at) {
    return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 |
           std::uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

PhotoBytes smallGrid() {
    HeifGridOptions options;
    options.tileSide = 64;
    return encodePhotoHeifGrid(quarteredPicture(170, 110, upright), options);
}

// The grid's derived-image reference names, for its last tile, an item the file does not have.
PhotoBytes withMissingTile() {
    PhotoBytes bytes = smallGrid();
    const std::size_t dimg = boxAt(bytes, "dimg");
    const std::size_t end = dimg + boxSize(bytes, dimg);
    bytes[end - 2] = 0, bytes[end - 1] = 99;
    return bytes;
}

// The grid's description says a row of tiles more than its reference names.
PhotoBytes withARowMore() {
    PhotoBytes bytes = smallGrid();
    ++bytes[boxAt(bytes, "idat") + 8 + 2];
    return bytes;
}

// The grid's own size, in its ispe and its description, made 20000 x 20000.
PhotoBytes claiming400Megapixels() {
    PhotoBytes bytes = smallGrid();
    const std::size_t ispe = lastBoxAt(bytes, "ispe");
    const std::size_t grid = boxAt(bytes, "idat") + 8;
    for (int i = 0; i < 4; ++i) {
        bytes[ispe + 12 + i] = std::uint8_t(20000 >> (24 - 8 * i));
        bytes[ispe + 16 + i] = std::uint8_t(20000 >> (24 - 8 * i));
    }
    for (const std::size_t at : {grid + 4, grid + 6}) {
        bytes[at] = std::uint8_t(20000 >> 8), bytes[at + 1] = std::uint8_t(20000 & 0xFF);
    }
    return bytes;
}

// The last tile's size property made the grid's own: a tile of another size than the rest.
PhotoBytes withTilesOfMixedSizes() {
    PhotoBytes bytes = smallGrid();
    const std::size_t ipma = boxAt(bytes, "ipma");
    // Each tile's links end with the tiles' ispe; the grid's follows it in ipco.
    ++bytes[ipma + boxSize(bytes, ipma) - 1];
    return bytes;
}

PhotoBytes cut(PhotoBytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

TEST(HeifGridFailures, AreRefusedWithTheirReasonBeforeAnyTileThatCannotBePlaced) {
    const PhotoBytes grid = smallGrid();
    const struct {
        const char* name;
        PhotoBytes bytes;
        const char* reasonPart;
        int tilesAtMost;  // decoded before the refusal
    } cases[] = {
        {"aTileThatIsNoItem", withMissingTile(), photoDamaged, 0},
        {"fewerTilesThanRowsTimesColumns", withARowMore(), photoDamaged, 0},
        {"largerThanTheCap", claiming400Megapixels(), "20000 x 20000 pixels", 0},
        {"tilesOfMixedSizes", withTilesOfMixedSizes(), photoDamaged, 0},
        {"theLastTilesDataPastTheFilesEnd", cut(grid, grid.size() - 40), photoEndsEarly, 6},
        {"cutInTheGridsBoxes", cut(grid, boxAt(grid, "ipma") + 12), "", 0},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        const GridSquare square = decodeGrid(c.bytes, 64);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(square.outcome, PhotoOutcome::Refused) << c.name;
        EXPECT_NE(square.reason.find(c.reasonPart), std::string::npos)
            << c.name << ": " << square.reason;
        EXPECT_LE(square.tiles, c.tilesAtMost) << c.name;
        EXPECT_EQ(printed, "") << c.name;
        if (square.reason.find(" pixels is more than") == std::string::npos) {
            bool ours = false;
            for (const char* phrase : photoFixedReasons) {
                ours = ours || square.reason == phrase;
            }
            EXPECT_TRUE(ours) << c.name << ": \"" << square.reason
                              << "\" is not the program's phrase";
        }
    }
}

// ---- The stop ----

struct StopAfterTheFirstTile {
    int tiles = 0;
    DecodeStop stop{false};
};

void stopAfterATile(void* context) {
    auto* watch = static_cast<StopAfterTheFirstTile*>(context);
    ++watch->tiles;
    watch->stop.store(true);
}

// The run's end is seen between one tile and the next: a tile is a few milliseconds, the whole
// picture seconds.
TEST(HeifGridStop, SetAfterTheFirstTileLeavesTheRestUndecoded) {
    const PhotoBytes bytes = smallGrid();
    StopAfterTheFirstTile watch;
    HeifGridProbe probe;
    probe.tileDecoded = stopAfterATile;
    probe.context = &watch;
    SquareShrinker shrinker{};
    char reason[photoReasonSize] = "";
    const PhotoOutcome outcome = decodeHeifSquare(bytes.data(), bytes.size(), 64, 100'000'000,
                                                  &watch.stop, shrinker, reason, &probe);
    EXPECT_EQ(outcome, PhotoOutcome::Abandoned) << reason;
    EXPECT_EQ(watch.tiles, 1);
}

}  // namespace
