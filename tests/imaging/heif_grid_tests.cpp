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
    // The square's far corner is the picture's, not the padding past it in the last tiles.
    const std::uint8_t* corner = &square.rgb[(std::size_t(side) * side - 1) * 3];
    EXPECT_NEAR(corner[0], white.red, 16) << c.name;
    EXPECT_NEAR(corner[2], white.blue, 16) << c.name;
    expectAsLibheifPutsItTogether(bytes, side, c.name);
}

const ShapeCase shapeCases[] = {
    {"threeByTwoCutInsideTheLastTiles", 170, 110, 64, 8, 3, 2},
    {"oneTile", 50, 40, 64, 8, 1, 1},
    {"tall", 60, 300, 64, 8, 1, 5},
    {"wide", 300, 60, 64, 8, 5, 1},
    {"tenBits", 170, 110, 64, 10, 3, 2},
    {"exactlyTheTiles", 256, 128, 64, 8, 4, 2},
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

}  // namespace
