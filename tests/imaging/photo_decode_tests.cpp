// Decoding the user's photographs into the upright square the kaleidoscope shows: every kind of
// PNG and JPEG the tests can write, the Exif orientations, the crop and the area average, and
// every way a file can fail, each with its reason and nothing on the standard error stream.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>

#include "imaging/exif_orientation.h"
#include "imaging/jpeg_photo.h"
#include "imaging/mirrored_texels.h"
#include "imaging/photo_file.h"
#include "imaging/photo_reasons.h"
#include "imaging/photo_square.h"
#include "support/heif_jxl_fixtures.h"
#include "support/photo_fixtures.h"

namespace {

constexpr Rgba red{220, 30, 40, 255};
constexpr Rgba green{30, 200, 60, 255};
constexpr Rgba blue{40, 50, 210, 255};
constexpr Rgba white{240, 240, 240, 255};

struct Rgb {
    int red, green, blue;
};

// The pixel at the middle of a quarter of the square: 0 top left, 1 top right, 2 bottom left,
// 3 bottom right.
Rgb quarterCentre(const PhotoSquare& square, int quarter) {
    const std::uint32_t x = square.side / 4 + (quarter % 2) * square.side / 2;
    const std::uint32_t y = square.side / 4 + (quarter / 2) * square.side / 2;
    const std::uint8_t* p = &square.pixels[(std::size_t(y) * square.side + x) * 3];
    return {p[0], p[1], p[2]};
}

void expectNear(const Rgb& got, const Rgb& want, int tolerance, const std::string& where) {
    EXPECT_NEAR(got.red, want.red, tolerance) << where;
    EXPECT_NEAR(got.green, want.green, tolerance) << where;
    EXPECT_NEAR(got.blue, want.blue, tolerance) << where;
}

bool decode(const PhotoBytes& bytes, std::uint32_t side, PhotoSquare& square, std::string& reason) {
    return decodePhotoSquare(bytes.data(), bytes.size(), side, square, reason) ==
           PhotoOutcome::Made;
}

// ---- PNG of every kind ----

struct PngCase {
    const char* name;
    PngOptions options;
    Rgba quarters[4];
};

void PrintTo(const PngCase& c, std::ostream* out) {
    *out << c.name;
}

// What a quarter looks like once laid over black: grey kinds show their red samples as grey,
// a colour keyed transparent (the top-left one) is black.
Rgb expectedQuarter(const PngCase& c, int quarter) {
    const Rgba& q = c.quarters[quarter];
    const bool grey = (c.options.colorType & PNG_COLOR_MASK_COLOR) == 0;
    const bool keyed = c.options.transparentKey && c.options.colorType != PNG_COLOR_TYPE_PALETTE;
    int alpha = q.alpha;
    if (keyed) {
        const Rgba& key = c.quarters[0];
        const bool same = grey ? q.red == key.red
                               : q.red == key.red && q.green == key.green && q.blue == key.blue;
        alpha = same ? 0 : 255;
    }
    const int r = q.red;
    const int g = grey ? q.red : q.green;
    const int b = grey ? q.red : q.blue;
    return {(r * alpha + 127) / 255, (g * alpha + 127) / 255, (b * alpha + 127) / 255};
}

class PngPhoto : public testing::TestWithParam<PngCase> {};

TEST_P(PngPhoto, DecodesToTheCentredSquareOverBlack) {
    const PngCase& c = GetParam();
    // Odd sizes: partial interlace passes, a crop of two unequal margins, a non-integer ratio.
    const RgbaPicture picture = quarteredPicture(37, 29, c.quarters);
    const PhotoBytes png = encodePhotoPng(picture, c.options);
    PhotoSquare square{};
    std::string reason;
    ASSERT_TRUE(decode(png, 16, square, reason)) << reason;
    ASSERT_EQ(square.side, 16u);
    ASSERT_EQ(square.pixels.size(), 16u * 16u * 3u);
    for (int q = 0; q < 4; ++q) {
        expectNear(quarterCentre(square, q), expectedQuarter(c, q), 1,
                   std::string(c.name) + " quarter " + std::to_string(q));
    }
}

constexpr Rgba black{0, 0, 0, 255};
constexpr Rgba bright{255, 255, 255, 255};
constexpr Rgba grey85{85, 85, 85, 255};
constexpr Rgba grey170{170, 170, 170, 255};
constexpr Rgba halfSeen{170, 170, 170, 128};
constexpr Rgba quarterSeen{255, 255, 255, 64};
constexpr Rgba unseen{85, 85, 85, 0};
constexpr Rgba redHalf{220, 30, 40, 128};
constexpr Rgba blueFaint{40, 50, 210, 30};
constexpr Rgba greenUnseen{30, 200, 60, 0};

const PngCase pngCases[] = {
    {"grey1", {PNG_COLOR_TYPE_GRAY, 1}, {black, bright, bright, black}},
    {"grey2", {PNG_COLOR_TYPE_GRAY, 2}, {black, grey85, grey170, bright}},
    {"grey4", {PNG_COLOR_TYPE_GRAY, 4}, {black, grey85, grey170, bright}},
    {"grey8", {PNG_COLOR_TYPE_GRAY, 8}, {grey170, grey85, bright, black}},
    {"grey16", {PNG_COLOR_TYPE_GRAY, 16}, {grey85, bright, black, grey170}},
    {"grey8Keyed", {PNG_COLOR_TYPE_GRAY, 8, false, true}, {grey85, bright, black, grey170}},
    {"greyAlpha8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, {grey85, halfSeen, quarterSeen, unseen}},
    {"greyAlpha16", {PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {halfSeen, grey85, unseen, quarterSeen}},
    {"palette1", {PNG_COLOR_TYPE_PALETTE, 1}, {red, blue, blue, red}},
    {"palette2", {PNG_COLOR_TYPE_PALETTE, 2}, {red, green, blue, white}},
    {"palette4", {PNG_COLOR_TYPE_PALETTE, 4}, {white, blue, green, red}},
    {"palette8", {PNG_COLOR_TYPE_PALETTE, 8}, {green, red, white, blue}},
    {"palette8Alpha",
     {PNG_COLOR_TYPE_PALETTE, 8, false, true},
     {redHalf, blueFaint, greenUnseen, white}},
    {"rgb8", {PNG_COLOR_TYPE_RGB, 8}, {red, green, blue, white}},
    {"rgb16", {PNG_COLOR_TYPE_RGB, 16}, {blue, white, red, green}},
    {"rgb8Keyed", {PNG_COLOR_TYPE_RGB, 8, false, true}, {red, green, blue, white}},
    {"rgba8", {PNG_COLOR_TYPE_RGBA, 8}, {redHalf, blueFaint, greenUnseen, white}},
    {"rgba16", {PNG_COLOR_TYPE_RGBA, 16}, {white, redHalf, blueFaint, greenUnseen}},
    {"interlacedGrey1", {PNG_COLOR_TYPE_GRAY, 1, true}, {bright, black, black, bright}},
    {"interlacedPalette2", {PNG_COLOR_TYPE_PALETTE, 2, true}, {red, green, blue, white}},
    {"interlacedGreyAlpha16",
     {PNG_COLOR_TYPE_GRAY_ALPHA, 16, true},
     {grey85, halfSeen, quarterSeen, unseen}},
    {"interlacedRgb16", {PNG_COLOR_TYPE_RGB, 16, true}, {green, blue, white, red}},
    {"interlacedRgba8", {PNG_COLOR_TYPE_RGBA, 8, true}, {redHalf, white, blueFaint, greenUnseen}},
};
INSTANTIATE_TEST_SUITE_P(Kinds, PngPhoto, testing::ValuesIn(pngCases),
                         [](const testing::TestParamInfo<PngCase>& info) {
                             return std::string(info.param.name);
                         });

// An interlaced picture comes as seven passes of scattered pixels; the result must be that of
// the plain picture.
TEST(PngPhotoInterlacing, GivesTheSameSquareAsThePlainPicture) {
    const RgbaPicture picture = gradientPicture(203, 157, 5);
    PhotoSquare plain{}, interlaced{};
    std::string reason;
    ASSERT_TRUE(decode(encodePhotoPng(picture, {PNG_COLOR_TYPE_RGB, 8}), 64, plain, reason));
    ASSERT_TRUE(
        decode(encodePhotoPng(picture, {PNG_COLOR_TYPE_RGB, 8, true}), 64, interlaced, reason));
    ASSERT_EQ(plain.pixels.size(), interlaced.pixels.size());
    int largest = 0;
    for (std::size_t i = 0; i < plain.pixels.size(); ++i) {
        largest = std::max(largest, std::abs(int(plain.pixels[i]) - int(interlaced.pixels[i])));
    }
    // The sums add up in another order; rounding may differ by one step.
    EXPECT_LE(largest, 1);
}

// ---- JPEG ----

struct JpegCase {
    const char* name;
    JpegOptions options;
};

class JpegPhoto : public testing::TestWithParam<JpegCase> {};

TEST_P(JpegPhoto, DecodesToTheCentredSquare) {
    const JpegCase& c = GetParam();
    const Rgba quarters[4] = {red, green, blue, white};
    const RgbaPicture picture = quarteredPicture(96, 64, quarters);
    PhotoSquare square{};
    std::string reason;
    ASSERT_TRUE(decode(encodePhotoJpeg(picture, c.options), 32, square, reason)) << reason;
    for (int q = 0; q < 4; ++q) {
        const Rgba& want = quarters[q];
        const Rgb expected = c.options.grey ? Rgb{want.red, want.red, want.red}
                                            : Rgb{want.red, want.green, want.blue};
        expectNear(quarterCentre(square, q), expected, 8,
                   std::string(c.name) + " quarter " + std::to_string(q));
    }
}

const JpegCase jpegCases[] = {
    {"baseline", {}},
    {"progressive", {false, true}},
    {"grey", {true}},
    {"greyProgressive", {true, true}},
    {"cmyk", {false, false, true}},
};
INSTANTIATE_TEST_SUITE_P(Kinds, JpegPhoto, testing::ValuesIn(jpegCases),
                         [](const testing::TestParamInfo<JpegCase>& info) {
                             return std::string(info.param.name);
                         });

struct ScaleCase {
    std::uint32_t width, height, side;
    unsigned denominator;
};

class JpegScale : public testing::TestWithParam<ScaleCase> {};

TEST_P(JpegScale, IsTheSmallestThatKeepsTheSide) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(jpegScaleDenominator(c.width, c.height, c.side), c.denominator);
}

const ScaleCase scaleCases[] = {
    {6000, 4000, 512, 4},  // 24 megapixels: 1500 x 1000; an eighth would leave 500
    {4000, 6000, 512, 4}, {4096, 4096, 512, 8}, {4089, 5000, 512, 8},
    {4088, 5000, 512, 4}, {2048, 1536, 512, 2}, {1022, 1022, 512, 1},
    {1024, 3000, 512, 2}, {300, 200, 512, 1},   {6000, 4000, 256, 8},
};
INSTANTIATE_TEST_SUITE_P(Sizes, JpegScale, testing::ValuesIn(scaleCases));

double meanAbsoluteDifference(const PhotoSquare& a, const PhotoSquare& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    }
    return sum / double(a.pixels.size());
}

// Decoding at an eighth of the size must give what the full decode averaged down gives.
TEST(JpegPhotoScaling, ADownScaledDecodeMatchesTheFullPictureAveraged) {
    const RgbaPicture picture = gradientPicture(2400, 1600, 3);
    ASSERT_EQ(jpegScaleDenominator(2400, 1600, 128), 8u);
    PhotoSquare scaled{}, reference{};
    std::string reason;
    ASSERT_TRUE(decode(encodePhotoJpeg(picture, {}), 128, scaled, reason)) << reason;
    ASSERT_TRUE(decode(encodePhotoPng(picture, {PNG_COLOR_TYPE_RGB, 8}), 128, reference, reason));
    EXPECT_LT(meanAbsoluteDifference(scaled, reference), 3.0);
}

// ---- WebP ----

struct WebpCase {
    const char* name;
    bool lossless;
    bool animated;  // the quarters come first, then a frame of other colours
    Rgba quarters[4];
    int tolerance;  // lossy coding moves flat colours by a few steps
};

void PrintTo(const WebpCase& c, std::ostream* out) {
    *out << c.name;
}

class WebpPhoto : public testing::TestWithParam<WebpCase> {};

TEST_P(WebpPhoto, DecodesToTheCentredSquareOverBlack) {
    const WebpCase& c = GetParam();
    const RgbaPicture picture = quarteredPicture(74, 58, c.quarters);
    const Rgba others[4] = {white, white, white, white};
    const RgbaPicture later = quarteredPicture(74, 58, others);
    WebpOptions options;
    options.lossless = c.lossless;
    options.next = c.animated ? &later : nullptr;
    const PhotoBytes webp = encodePhotoWebp(picture, options);
    PhotoSquare square{};
    std::string reason;
    ASSERT_TRUE(decode(webp, 16, square, reason)) << reason;
    ASSERT_EQ(square.side, 16u);
    for (int q = 0; q < 4; ++q) {
        const Rgba& want = c.quarters[q];
        const auto over = [&want](int value) { return (value * want.alpha + 127) / 255; };
        expectNear(quarterCentre(square, q), {over(want.red), over(want.green), over(want.blue)},
                   c.tolerance, std::string(c.name) + " quarter " + std::to_string(q));
    }
}

const WebpCase webpCases[] = {
    {"lossy", false, false, {red, green, blue, white}, 10},
    {"lossless", true, false, {green, blue, white, red}, 1},
    {"lossyWithAlpha", false, false, {redHalf, blueFaint, greenUnseen, white}, 10},
    {"losslessWithAlpha", true, false, {white, redHalf, blueFaint, greenUnseen}, 1},
    {"animatedLossy", false, true, {blue, red, green, black}, 10},
    {"animatedLosslessWithAlpha", true, true, {greenUnseen, white, redHalf, blue}, 1},
    {"animatedLossyWithAlpha", false, true, {red, blueFaint, white, greenUnseen}, 10},
};
INSTANTIATE_TEST_SUITE_P(Kinds, WebpPhoto, testing::ValuesIn(webpCases),
                         [](const testing::TestParamInfo<WebpCase>& info) {
                             return std::string(info.param.name);
                         });

// libwebp crops and scales a large WebP itself; its square must be the one the program makes of
// the same picture in a PNG.
TEST(WebpPhotoScaling, ADownScaledDecodeMatchesThePngOfTheSamePicture) {
    const RgbaPicture picture = gradientPicture(1203, 905, 3);
    WebpOptions lossless;
    lossless.lossless = true;
    PhotoSquare fromWebp{}, fromPng{};
    std::string reason;
    ASSERT_TRUE(decode(encodePhotoWebp(picture, lossless), 64, fromWebp, reason)) << reason;
    ASSERT_TRUE(decode(encodePhotoPng(picture, {PNG_COLOR_TYPE_RGB, 8}), 64, fromPng, reason));
    ASSERT_EQ(fromWebp.pixels.size(), fromPng.pixels.size());
    int largest = 0;
    for (std::size_t i = 0; i < fromPng.pixels.size(); ++i) {
        largest = std::max(largest, std::abs(int(fromWebp.pixels[i]) - int(fromPng.pixels[i])));
    }
    // Two area averages, one of them over a crop a pixel to the left (libwebp's even offset).
    EXPECT_LE(largest, 3);
}

// ---- HEIC, AVIF and JPEG XL ----

enum class Format { Heic, Avif, Jxl };

struct EncodedKind {
    Format format;
    int bitDepth;    // 8, or 10 and 12 for HEIF, 16 for JPEG XL
    bool lossless;   // HEIF: RGB samples at full size; JPEG XL: modular, nothing lost
    bool container;  // JPEG XL: the codestream in the file format's boxes
};

PhotoBytes encodeKind(const EncodedKind& kind, const RgbaPicture& picture, int orientation = 1,
                      int exifOrientation = 0) {
    if (kind.format == Format::Jxl) {
        JxlOptions options;
        options.bitDepth = kind.bitDepth;
        options.lossless = kind.lossless;
        options.container = kind.container;
        options.orientation = orientation;
        return encodePhotoJxl(picture, options);
    }
    HeifOptions options;
    options.avif = kind.format == Format::Avif;
    options.bitDepth = kind.bitDepth;
    options.lossless = kind.lossless;
    options.orientation = orientation;
    options.exifOrientation = exifOrientation;
    return encodePhotoHeif(picture, options);
}

struct LaterFormatCase {
    const char* name;
    EncodedKind kind;
    Rgba quarters[4];
    int tolerance;  // lossy coding and halved chroma move flat colours by a few steps
};

void PrintTo(const LaterFormatCase& c, std::ostream* out) {
    *out << c.name;
}

class LaterFormatPhoto : public testing::TestWithParam<LaterFormatCase> {};

TEST_P(LaterFormatPhoto, DecodesToTheCentredSquareOverBlack) {
    const LaterFormatCase& c = GetParam();
    // Odd sizes: a crop of two unequal margins, chroma planes of a rounded-up half.
    const RgbaPicture picture = quarteredPicture(75, 57, c.quarters);
    const PhotoBytes bytes = encodeKind(c.kind, picture);
    PhotoSquare square{};
    std::string reason;
    testing::internal::CaptureStderr();
    const bool decoded = decode(bytes, 16, square, reason);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(decoded) << reason;
    ASSERT_EQ(square.side, 16u);
    for (int q = 0; q < 4; ++q) {
        const Rgba& want = c.quarters[q];
        const auto over = [&want](int value) { return (value * want.alpha + 127) / 255; };
        expectNear(quarterCentre(square, q), {over(want.red), over(want.green), over(want.blue)},
                   c.tolerance, std::string(c.name) + " quarter " + std::to_string(q));
    }
}

const LaterFormatCase laterFormatCases[] = {
    {"heic8", {Format::Heic, 8, false, false}, {red, green, blue, white}, 12},
    {"heic10", {Format::Heic, 10, false, false}, {green, blue, white, red}, 12},
    {"heic12", {Format::Heic, 12, false, false}, {blue, white, red, green}, 12},
    {"heicWithAlpha",
     {Format::Heic, 8, false, false},
     {redHalf, blueFaint, greenUnseen, white},
     12},
    {"heic10WithAlpha",
     {Format::Heic, 10, false, false},
     {white, redHalf, blueFaint, greenUnseen},
     12},
    {"heicLossless", {Format::Heic, 8, true, false}, {red, green, blue, white}, 1},
    {"avif8", {Format::Avif, 8, false, false}, {red, green, blue, white}, 12},
    {"avif10", {Format::Avif, 10, false, false}, {white, red, green, blue}, 12},
    {"avif12", {Format::Avif, 12, false, false}, {green, white, blue, red}, 12},
    {"avifWithAlpha",
     {Format::Avif, 8, false, false},
     {blueFaint, greenUnseen, white, redHalf},
     12},
    {"avifLossless", {Format::Avif, 8, true, false}, {blue, red, white, green}, 1},
    {"jxl8", {Format::Jxl, 8, false, false}, {red, green, blue, white}, 6},
    {"jxl16", {Format::Jxl, 16, false, false}, {green, red, white, blue}, 6},
    {"jxlWithAlpha", {Format::Jxl, 8, false, false}, {redHalf, blueFaint, greenUnseen, white}, 6},
    {"jxl16WithAlpha",
     {Format::Jxl, 16, false, false},
     {white, greenUnseen, redHalf, blueFaint},
     6},
    {"jxlLossless", {Format::Jxl, 8, true, false}, {blue, white, green, red}, 1},
    {"jxl16Lossless", {Format::Jxl, 16, true, false}, {redHalf, white, blue, greenUnseen}, 1},
    {"jxlInItsContainer", {Format::Jxl, 8, false, true}, {green, blue, red, white}, 6},
};
INSTANTIATE_TEST_SUITE_P(Kinds, LaterFormatPhoto, testing::ValuesIn(laterFormatCases),
                         [](const testing::TestParamInfo<LaterFormatCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Exif orientation ----

struct OrientationCase {
    int orientation;
    int stored[4];  // which upright quarter each stored quarter holds (TL, TR, BL, BR)
};

class ExifOrientation : public testing::TestWithParam<OrientationCase> {};

// The stored pictures are written by hand from the Exif standard's wording, e.g. for 6: "the
// 0th row is the visual right-hand side, the 0th column the visual top".
TEST_P(ExifOrientation, StandsThePictureUpright) {
    const OrientationCase& c = GetParam();
    const Rgba upright[4] = {red, green, blue, white};
    Rgba stored[4];
    for (int q = 0; q < 4; ++q) {
        stored[q] = upright[c.stored[q]];
    }
    // Wide as stored, tall when turned: the crop and the turn must not get in each other's way.
    const RgbaPicture picture = quarteredPicture(80, 48, stored);
    JpegOptions options;
    options.orientation = c.orientation;
    PhotoSquare square{};
    std::string reason;
    ASSERT_TRUE(decode(encodePhotoJpeg(picture, options), 32, square, reason)) << reason;
    for (int q = 0; q < 4; ++q) {
        const Rgba& want = upright[q];
        expectNear(
            quarterCentre(square, q), {want.red, want.green, want.blue}, 8,
            "orientation " + std::to_string(c.orientation) + " quarter " + std::to_string(q));
    }
}

const OrientationCase orientationCases[] = {
    {1, {0, 1, 2, 3}}, {2, {1, 0, 3, 2}}, {3, {3, 2, 1, 0}}, {4, {2, 3, 0, 1}},
    {5, {0, 2, 1, 3}}, {6, {1, 3, 0, 2}}, {7, {3, 1, 2, 0}}, {8, {2, 0, 3, 1}},
};
INSTANTIATE_TEST_SUITE_P(AllEight, ExifOrientation, testing::ValuesIn(orientationCases));

struct FormatOrientationCase {
    const char* name;
    EncodedKind kind;
};

void PrintTo(const FormatOrientationCase& c, std::ostream* out) {
    *out << c.name;
}

class FormatOrientation : public testing::TestWithParam<FormatOrientationCase> {};

// HEIF's rotation and mirror properties and JPEG XL's orientation field say what Exif's tag
// says, in the same eight values; each picture is stored as the Exif test stores it.
TEST_P(FormatOrientation, StandsThePictureUprightInEachOfTheEightWays) {
    const FormatOrientationCase& f = GetParam();
    const Rgba upright[4] = {red, green, blue, white};
    for (const OrientationCase& c : orientationCases) {
        Rgba stored[4];
        for (int q = 0; q < 4; ++q) {
            stored[q] = upright[c.stored[q]];
        }
        const PhotoBytes bytes =
            encodeKind(f.kind, quarteredPicture(80, 48, stored), c.orientation);
        PhotoSquare square{};
        std::string reason;
        ASSERT_TRUE(decode(bytes, 32, square, reason)) << f.name << ": " << reason;
        for (int q = 0; q < 4; ++q) {
            const Rgba& want = upright[q];
            expectNear(quarterCentre(square, q), {want.red, want.green, want.blue}, 12,
                       std::string(f.name) + " orientation " + std::to_string(c.orientation) +
                           " quarter " + std::to_string(q));
        }
    }
}

const FormatOrientationCase formatOrientationCases[] = {
    {"heic", {Format::Heic, 8, false, false}},
    {"avif", {Format::Avif, 8, false, false}},
    {"jxl", {Format::Jxl, 8, false, false}},
    {"jxlInItsContainer", {Format::Jxl, 8, false, true}},
};
INSTANTIATE_TEST_SUITE_P(Formats, FormatOrientation, testing::ValuesIn(formatOrientationCases),
                         [](const testing::TestParamInfo<FormatOrientationCase>& info) {
                             return std::string(info.param.name);
                         });

// A HEIF's Exif block may keep the camera's orientation tag beside the rotation property that
// stands the picture upright: the picture is turned once, by the property, and a tag with no
// property beside it turns nothing, as the format has it.
TEST(HeifOrientation, TheExifTagIsNeverAppliedOnTopOfTheProperties) {
    const Rgba upright[4] = {red, green, blue, white};
    const struct {
        const char* name;
        int property;  // irot and imir, as Exif numbers them
        int exifTag;
        int stored[4];  // which upright quarter each stored quarter holds
    } cases[] = {
        {"turnedByBoth", 6, 6, {1, 3, 0, 2}},
        {"mirroredByBoth", 2, 2, {1, 0, 3, 2}},
        {"turnedByTheTagAlone", 1, 6, {0, 1, 2, 3}},
        {"turnedByThePropertyTheTagSayingOther", 8, 3, {2, 0, 3, 1}},
    };
    for (const bool avif : {false, true}) {
        for (const auto& c : cases) {
            Rgba stored[4];
            for (int q = 0; q < 4; ++q) {
                stored[q] = upright[c.stored[q]];
            }
            HeifOptions options;
            options.avif = avif;
            options.orientation = c.property;
            options.exifOrientation = c.exifTag;
            const PhotoBytes bytes = encodePhotoHeif(quarteredPicture(80, 48, stored), options);
            PhotoSquare square{};
            std::string reason;
            ASSERT_TRUE(decode(bytes, 32, square, reason)) << c.name << ": " << reason;
            for (int q = 0; q < 4; ++q) {
                expectNear(quarterCentre(square, q),
                           {upright[q].red, upright[q].green, upright[q].blue}, 12,
                           std::string(avif ? "avif " : "heic ") + c.name + " quarter " +
                               std::to_string(q));
            }
        }
    }
}

// The orientation tag as cameras and editors write it: SHORT (3) as the Exif standard says, or
// LONG (4) as some programs do, in either byte order; the value sits at the front of the entry's
// four value bytes.
struct ExifEntryCase {
    const char* name;
    bool bigEndian;
    std::uint16_t type;
    std::uint32_t value;
    int expected;
};

PhotoBytes exifWithOrientationEntry(const ExifEntryCase& c) {
    PhotoBytes bytes = {'E', 'x', 'i', 'f', 0, 0};
    auto put16 = [&](std::uint16_t v) {
        bytes.push_back(std::uint8_t(c.bigEndian ? v >> 8 : v));
        bytes.push_back(std::uint8_t(c.bigEndian ? v : v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(std::uint16_t(c.bigEndian ? v >> 16 : v));
        put16(std::uint16_t(c.bigEndian ? v : v >> 16));
    };
    bytes.push_back(c.bigEndian ? 'M' : 'I');
    bytes.push_back(c.bigEndian ? 'M' : 'I');
    put16(42);
    put32(8);       // IFD0 right after the header
    put16(2);       // two entries: the resolution unit, then the orientation
    put16(0x0128);  // ResolutionUnit, SHORT, 1, inches
    put16(3);
    put32(1);
    put16(2);
    put16(0);
    put16(0x0112);
    put16(c.type);
    put32(1);
    if (c.type == 4) {
        put32(c.value);
    } else {
        put16(std::uint16_t(c.value));
        put16(0);
    }
    put32(0);  // no next IFD
    return bytes;
}

TEST(ExifOrientationEntry, IsHonouredAsShortOrLongInEitherByteOrder) {
    const ExifEntryCase cases[] = {
        {"shortLittleEndian", false, 3, 6, 6}, {"shortBigEndian", true, 3, 8, 8},
        {"longLittleEndian", false, 4, 6, 6},  {"longBigEndian", true, 4, 3, 3},
        {"longBigEndianSeven", true, 4, 7, 7}, {"longLittleEndianTwo", false, 4, 2, 2},
        {"longOutOfRange", true, 4, 9, 1},     {"longHighBitsSet", false, 4, 0x10006, 1},
        {"shortOutOfRange", false, 3, 0, 1},   {"rationalIsNoOrientation", false, 5, 6, 1},
    };
    for (const ExifEntryCase& c : cases) {
        const PhotoBytes payload = exifWithOrientationEntry(c);
        EXPECT_EQ(exifOrientation(payload.data(), payload.size()), c.expected) << c.name;
    }
}

// ---- The crop and the filter ----

TEST(PhotoSquareShape, KeepsOnlyTheCentredSquareOfAWideOrTallPicture) {
    for (const bool wide : {true, false}) {
        // Margins of red around a blue square in the middle.
        RgbaPicture picture =
            quarteredPicture(wide ? 90 : 40, wide ? 40 : 90, {red, red, red, red});
        const int left = wide ? 25 : 0;
        const int top = wide ? 0 : 25;
        for (int y = top; y < top + 40; ++y) {
            for (int x = left; x < left + 40; ++x) {
                std::uint8_t* p = picture.at(x, y);
                p[0] = blue.red, p[1] = blue.green, p[2] = blue.blue;
            }
        }
        PhotoSquare square{};
        std::string reason;
        ASSERT_TRUE(decode(encodePhotoPng(picture, {PNG_COLOR_TYPE_RGB, 8}), 16, square, reason));
        for (std::size_t i = 0; i < square.pixels.size(); i += 3) {
            ASSERT_EQ(square.pixels[i], blue.red)
                << "pixel " << i / 3 << (wide ? " wide" : " tall");
            ASSERT_EQ(square.pixels[i + 2], blue.blue);
        }
    }
}

// A one-pixel checkerboard averages to mid-grey everywhere; a sampling filter would keep black
// and white pixels.
TEST(PhotoSquareShape, AveragesByAreaWhenShrinking) {
    for (const int size : {256, 300, 1031}) {
        RgbaPicture picture = quarteredPicture(size, size, {black, black, black, black});
        for (int y = 0; y < size; ++y) {
            for (int x = (y % 2); x < size; x += 2) {
                std::uint8_t* p = picture.at(x, y);
                p[0] = p[1] = p[2] = 255;
            }
        }
        PhotoSquare square{};
        std::string reason;
        ASSERT_TRUE(decode(encodePhotoPng(picture, {PNG_COLOR_TYPE_GRAY, 1}), 128, square, reason));
        int lowest = 255, highest = 0;
        for (std::uint8_t v : square.pixels) {
            lowest = std::min<int>(lowest, v);
            highest = std::max<int>(highest, v);
        }
        // A box of w x w pixels over the board is off the half by at most 1 / (4 w^2).
        const int bound = size == 256 ? 1 : 13;
        EXPECT_GE(lowest, 127 - bound) << size;
        EXPECT_LE(highest, 128 + bound) << size;
    }
}

TEST(PhotoSquareShape, EnlargesASmallPictureSmoothlyKeepingItsCorners) {
    const RgbaPicture picture = quarteredPicture(6, 4, {red, green, blue, white});
    PhotoSquare square{};
    std::string reason;
    ASSERT_TRUE(decode(encodePhotoPng(picture, {PNG_COLOR_TYPE_RGB, 8}), 64, square, reason));
    ASSERT_EQ(square.side, 64u);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &square.pixels[(std::size_t(y) * 64 + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    };
    expectNear(at(0, 0), {red.red, red.green, red.blue}, 0, "top left");
    expectNear(at(63, 0), {green.red, green.green, green.blue}, 0, "top right");
    expectNear(at(0, 63), {blue.red, blue.green, blue.blue}, 0, "bottom left");
    expectNear(at(63, 63), {white.red, white.green, white.blue}, 0, "bottom right");
    // Between red and green the red falls step by step, never by a jump of a whole quarter.
    for (int x = 1; x < 64; ++x) {
        EXPECT_LE(at(x, 0).red, at(x - 1, 0).red);
        EXPECT_LT(at(x - 1, 0).red - at(x, 0).red, 40);
    }
}

// ---- The mirrored texels ----

TEST(MirroredTexels, CentreTheSquareAndMeetTheirReflectionAtEveryEdgeAndAcrossTheWrap) {
    // Each column and row of the square has its own value, so the texels show where they came from.
    const std::uint32_t n = 16;
    PhotoSquare square{std::vector<std::uint8_t>(n * n * 3), n};
    for (std::uint32_t y = 0; y < n; ++y) {
        for (std::uint32_t x = 0; x < n; ++x) {
            std::uint8_t* p = &square.pixels[(y * n + x) * 3];
            p[0] = std::uint8_t(10 * x);
            p[1] = std::uint8_t(10 * y);
            p[2] = 7;
        }
    }
    PhotoTexels texels{};
    ASSERT_TRUE(makeMirroredTexels(square, texels));
    ASSERT_EQ(texels.side, 2 * n);
    const std::uint32_t side = texels.side;
    auto texel = [&](std::uint32_t x, std::uint32_t y) {
        return &texels.bytes[(std::size_t(y) * side + x) * 3];
    };
    for (std::uint32_t y = 0; y < n; ++y) {
        for (std::uint32_t x = 0; x < n; ++x) {
            ASSERT_EQ(texel(x + n / 2, y + n / 2)[0], square.pixels[(y * n + x) * 3]);
            ASSERT_EQ(texel(x + n / 2, y + n / 2)[1], square.pixels[(y * n + x) * 3 + 1]);
        }
    }
    for (std::uint32_t x = 0; x < side; ++x) {
        // Neighbours, across the texture's own wrap too, come from the same or neighbouring
        // columns of the square: no seam anywhere.
        const int step = std::abs(int(texel((x + 1) % side, 0)[0]) - int(texel(x, 0)[0]));
        EXPECT_TRUE(step == 0 || step == 10) << "column " << x;
        const int down = std::abs(int(texel(0, (x + 1) % side)[1]) - int(texel(0, x)[1]));
        EXPECT_TRUE(down == 0 || down == 10) << "row " << x;
    }
    // The square's left edge meets its mirror image.
    EXPECT_EQ(texel(n / 2 - 1, n)[0], texel(n / 2, n)[0]);
    // Every mipmap level halves the one above it, down to one texel.
    std::uint32_t upperSide = 0, lowerSide = 0;
    const std::uint8_t* upper = texelLevel(texels, 0, upperSide);
    const std::uint8_t* lower = texelLevel(texels, 1, lowerSide);
    ASSERT_EQ(lowerSide, n);
    const int mean = (upper[0] + upper[3] + upper[side * 3] + upper[side * 3 + 3] + 2) / 4;
    EXPECT_EQ(lower[0], mean);
    std::uint32_t lastSide = 0;
    const std::uint8_t* last = texelLevel(texels, 5, lastSide);
    EXPECT_EQ(lastSide, 1u);
    EXPECT_EQ(last + 3, texels.bytes.data() + texels.bytes.size());
}

TEST(MirroredTexels, TakeTheLargestPowerOfTwoWithin1024AndTheGLLimit) {
    EXPECT_EQ(photoTextureSide(16384), 1024u);
    EXPECT_EQ(photoTextureSide(1024), 1024u);
    EXPECT_EQ(photoTextureSide(1000), 512u);
    EXPECT_EQ(photoTextureSide(64), 64u);
    EXPECT_EQ(photoTextureSide(0), 2u);
}

// ---- Failures ----

std::string temporaryFolder() {
    std::string pattern = testing::TempDir() + "photo_decode_XXXXXX";
    const char* made = mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) + "/" : std::string();
}

// A JPEG whose frame header says `width` x `height`, with nothing after the header worth
// decoding.
PhotoBytes jpegClaiming(std::uint16_t width, std::uint16_t height) {
    PhotoBytes jpeg = encodePhotoJpeg(quarteredPicture(16, 16, {red, red, red, red}), {});
    for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0) {
            jpeg[at + 5] = std::uint8_t(height >> 8), jpeg[at + 6] = std::uint8_t(height);
            jpeg[at + 7] = std::uint8_t(width >> 8), jpeg[at + 8] = std::uint8_t(width);
            break;
        }
    }
    return jpeg;
}

PhotoBytes pngClaiming(std::uint32_t width, std::uint32_t height) {
    PhotoBytes png =
        encodePhotoPng(quarteredPicture(16, 16, {red, red, red, red}), {PNG_COLOR_TYPE_RGB, 8});
    // IHDR's data starts at 16; its CRC covers the type and the data.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = std::uint8_t(width >> (24 - 8 * i));
        png[20 + i] = std::uint8_t(height >> (24 - 8 * i));
    }
    const uLong crc = crc32(0L, &png[12], 17);
    for (int i = 0; i < 4; ++i) {
        png[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
    }
    return png;
}

struct FailureCase {
    const char* name;
    PhotoBytes bytes;
    const char* reasonPart;  // found in the reason
};

PhotoBytes cut(PhotoBytes bytes, std::size_t keep) {
    bytes.resize(keep);
    return bytes;
}

PhotoBytes withByte(PhotoBytes bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
}

// The offset of the first marker segment with that code before the scan data, or -1.
long findSegmentCode(const PhotoBytes& jpeg, std::uint8_t code) {
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
        if (jpeg[at + 1] == code) {
            return long(at);
        }
        if (jpeg[at + 1] == 0xDA) {
            return -1;
        }
        at += 2 + (std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3]);
    }
    return -1;
}

PhotoBytes damagedJpeg() {
    PhotoBytes jpeg = encodePhotoJpeg(gradientPicture(64, 64, 1), {});
    // A restart marker in the middle of the scan, where the decoder expects none.
    const std::size_t middle = jpeg.size() * 2 / 3;
    jpeg[middle] = 0xFF;
    jpeg[middle + 1] = 0xD3;
    return jpeg;
}

// A lossy WebP stored simply ("VP8 " right after the RIFF header), whose frame header at byte
// 26 says width x height.
PhotoBytes webpClaiming(std::uint16_t width, std::uint16_t height) {
    PhotoBytes webp = encodePhotoWebp(quarteredPicture(16, 16, {red, red, red, red}), {});
    webp[26] = std::uint8_t(width), webp[27] = std::uint8_t(width >> 8);
    webp[28] = std::uint8_t(height), webp[29] = std::uint8_t(height >> 8);
    return webp;
}

// A lossless WebP whose header, after the signature byte at 20, says width x height.
PhotoBytes losslessWebpClaiming(std::uint32_t width, std::uint32_t height) {
    WebpOptions lossless;
    lossless.lossless = true;
    PhotoBytes webp = encodePhotoWebp(quarteredPicture(16, 16, {red, red, red, red}), lossless);
    const std::uint32_t bits = (width - 1) | (height - 1) << 14;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t mask = i == 3 ? 0x0F : 0xFF;  // the alpha hint and version stay
        webp[21 + i] = std::uint8_t((webp[21 + i] & ~mask) | ((bits >> (8 * i)) & mask));
    }
    return webp;
}

PhotoBytes lossyWebp() {
    return encodePhotoWebp(gradientPicture(64, 48, 2), {});
}

PhotoBytes losslessWebp() {
    WebpOptions lossless;
    lossless.lossless = true;
    return encodePhotoWebp(gradientPicture(64, 48, 2), lossless);
}

PhotoBytes animatedWebp() {
    const RgbaPicture second = gradientPicture(64, 48, 5);
    WebpOptions animated;
    animated.next = &second;
    return encodePhotoWebp(gradientPicture(64, 48, 2), animated);
}

PhotoBytes damagedPng() {
    PhotoBytes png = encodePhotoPng(gradientPicture(64, 64, 1), {PNG_COLOR_TYPE_RGB, 8});
    png[png.size() / 2] ^= 0x5A;
    return png;
}

TEST(PhotoFailures, EachGivesItsReasonAndNothingOnTheErrorStream) {
    const PhotoBytes jpeg = encodePhotoJpeg(gradientPicture(64, 48, 2), {});
    const PhotoBytes png = encodePhotoPng(gradientPicture(64, 48, 2), {PNG_COLOR_TYPE_RGB, 8});
    const FailureCase cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a JPEG, PNG, WebP, HEIF or JPEG XL picture"},
        {"empty", {}, "not a JPEG, PNG, WebP, HEIF or JPEG XL picture"},
        {"jpegSignatureOnly", {0xFF, 0xD8, 0xFF}, "the file ends early"},
        {"jpegCutInItsHeader", cut(jpeg, 40), "the file ends early"},
        {"jpegCutInItsScan", cut(jpeg, jpeg.size() * 3 / 5), "the file ends early"},
        {"jpegWithoutItsEnd", cut(jpeg, jpeg.size() - 2), "the file ends early"},
        {"jpegDamaged", damagedJpeg(), "the picture data is damaged"},
        {"jpegOf400Megapixels", jpegClaiming(20000, 20000), "20000 x 20000 pixels"},
        {"pngCutInItsHeader", cut(png, 20), "ends early"},
        {"pngCutInItsData", cut(png, png.size() * 3 / 5), "ends early"},
        {"pngDamaged", damagedPng(), ""},  // whichever check sees the damage first
        {"pngOf400Megapixels", pngClaiming(20000, 20000), "20000 x 20000 pixels"},
        {"pngOfNoPixels", pngClaiming(0, 16), "the picture data is damaged"},
        {"webpHeaderOnly", cut(lossyWebp(), 12), "the file ends early"},
        {"webpCutInItsData", cut(lossyWebp(), lossyWebp().size() * 3 / 5), "the file ends early"},
        {"losslessWebpCutInItsData", cut(losslessWebp(), losslessWebp().size() / 2),
         "the file ends early"},
        {"webpWithABrokenStartCode", withByte(lossyWebp(), 23, 0x00),
         "the picture data is damaged"},
        {"webpOf268Megapixels", webpClaiming(16383, 16383), "16383 x 16383 pixels"},
        {"losslessWebpOf64Megapixels", losslessWebpClaiming(8000, 8000),
         "the picture needs more memory to decode than this program gives it"},
    };
    for (const FailureCase& c : cases) {
        PhotoSquare square{};
        std::string reason;
        testing::internal::CaptureStderr();
        const bool decoded = decode(c.bytes, 64, square, reason);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(decoded) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.name << ": " << reason;
        EXPECT_EQ(printed, "") << c.name;
    }
}

// Every way a file can be cut or damaged is told in the program's own words, never in the
// libraries' ("Premature end of JPEG file", "IDAT: CRC error").
TEST(PhotoFailures, EveryRefusalOfADamagedOrCutFileIsOneOfTheProgramsPhrases) {
    const PhotoBytes jpeg = encodePhotoJpeg(gradientPicture(64, 48, 2), {});
    JpegOptions progressive;
    progressive.progressive = true;
    const PhotoBytes layered = encodePhotoJpeg(gradientPicture(64, 48, 2), progressive);
    const PhotoBytes png = encodePhotoPng(gradientPicture(64, 48, 2), {PNG_COLOR_TYPE_RGB, 8});
    const PhotoBytes interlaced =
        encodePhotoPng(gradientPicture(64, 48, 2), {PNG_COLOR_TYPE_RGB, 8, true});
    const long frame = findSegmentCode(jpeg, 0xC0);
    const long huffman = findSegmentCode(jpeg, 0xC4);
    const long scan = findSegmentCode(jpeg, 0xDA);
    ASSERT_GT(frame, 0);
    ASSERT_GT(huffman, 0);
    ASSERT_GT(scan, 0);
    const struct {
        const char* name;
        PhotoBytes bytes;
    } cases[] = {
        {"jpegSignatureOnly", {0xFF, 0xD8, 0xFF}},
        {"jpegCutAfterItsStart", cut(jpeg, 2)},
        {"jpegCutInItsHeader", cut(jpeg, 40)},
        {"jpegCutInItsFrameHeader", cut(jpeg, std::size_t(frame) + 6)},
        {"jpegCutInItsScan", cut(jpeg, jpeg.size() * 3 / 5)},
        {"jpegWithoutItsEnd", cut(jpeg, jpeg.size() - 2)},
        {"progressiveJpegCutInItsScans", cut(layered, layered.size() / 2)},
        {"progressiveJpegWithoutItsEnd", cut(layered, layered.size() - 2)},
        {"jpegDamaged", damagedJpeg()},
        {"jpegOfTwelveBits", withByte(jpeg, std::size_t(frame) + 4, 12)},
        {"jpegOfNoComponents", withByte(jpeg, std::size_t(frame) + 9, 0)},
        {"jpegWithABrokenHuffmanTable", withByte(jpeg, std::size_t(huffman) + 5, 0xFF)},
        {"jpegScanOfAnUnknownComponent", withByte(jpeg, std::size_t(scan) + 5, 9)},
        {"jpegOfNoHeight",
         withByte(withByte(jpeg, std::size_t(frame) + 5, 0), std::size_t(frame) + 6, 0)},
        {"pngSignatureOnly", cut(png, 8)},
        {"pngCutInItsHeader", cut(png, 20)},
        {"pngCutInItsData", cut(png, png.size() * 3 / 5)},
        {"interlacedPngCutInItsData", cut(interlaced, interlaced.size() / 2)},
        {"pngDamaged", damagedPng()},
        {"pngWithAHeaderOfTheWrongCrc", withByte(png, 30, png[30] ^ 0x40)},
        {"pngOfNoPixels", pngClaiming(0, 16)},
        {"pngOfBitDepthThree", withByte(png, 24, 3)},
        {"webpHeaderOnly", cut(lossyWebp(), 12)},
        {"webpCutInItsFrameHeader", cut(lossyWebp(), 28)},
        {"webpCutInItsData", cut(lossyWebp(), lossyWebp().size() / 2)},
        {"webpWithABrokenStartCode", withByte(lossyWebp(), 24, 0x00)},
        {"webpWithAChunkOfAnUnknownKind", withByte(lossyWebp(), 15, 'Q')},
        {"losslessWebpCutInItsData", cut(losslessWebp(), losslessWebp().size() * 2 / 3)},
        {"losslessWebpWithABrokenSignature", withByte(losslessWebp(), 20, 0x00)},
        {"losslessWebpOfAnUnknownVersion", withByte(losslessWebp(), 24, 0xE0)},
        {"animatedWebpCutInItsFirstFrame", cut(animatedWebp(), animatedWebp().size() / 3)},
        {"animatedWebpCutInItsHeaders", cut(animatedWebp(), 40)},
        {"webpOfNoWidth", webpClaiming(0, 16)},
    };
    for (const auto& c : cases) {
        PhotoSquare square{};
        std::string reason;
        testing::internal::CaptureStderr();
        const PhotoOutcome outcome =
            decodePhotoSquare(c.bytes.data(), c.bytes.size(), 64, square, reason);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_EQ(outcome, PhotoOutcome::Refused) << c.name;
        bool ours = false;
        for (const char* phrase : photoFixedReasons) {
            ours = ours || reason == phrase;
        }
        EXPECT_TRUE(ours) << c.name << ": \"" << reason << "\" is not the program's phrase";
    }
}

// The offset of the first box of that type in a HEIF file, found by its four letters, or 0.
std::size_t heifBoxAt(const PhotoBytes& heif, const char* type) {
    for (std::size_t at = 4; at + 4 <= heif.size(); ++at) {
        if (std::memcmp(&heif[at], type, 4) == 0) {
            return at - 4;
        }
    }
    return 0;
}

PhotoBytes smallHeif(bool avif, int bitDepth = 8, bool alpha = false) {
    RgbaPicture picture = gradientPicture(64, 48, 2);
    if (alpha) {
        picture.pixels[3] = 128;
    }
    HeifOptions options;
    options.avif = avif;
    options.bitDepth = bitDepth;
    return encodePhotoHeif(picture, options);
}

// A HEIF whose image spatial extent properties all say width x height over the data of a small
// one: the picture's, and those of the coded images a grid or the alpha plane are made of.
PhotoBytes heifClaiming(bool avif, std::uint32_t width, std::uint32_t height, int bitDepth = 8,
                        bool alpha = false) {
    PhotoBytes heif = smallHeif(avif, bitDepth, alpha);
    for (std::size_t at = 4; at + 20 <= heif.size(); ++at) {
        if (std::memcmp(&heif[at], "ispe", 4) == 0) {
            for (int i = 0; i < 4; ++i) {
                heif[at + 8 + i] = std::uint8_t(width >> (24 - 8 * i));
                heif[at + 12 + i] = std::uint8_t(height >> (24 - 8 * i));
            }
        }
    }
    return heif;
}

// A box's four letters made into others that no reader knows.
PhotoBytes heifWithoutBox(const PhotoBytes& heif, const char* type) {
    PhotoBytes bytes = heif;
    bytes[heifBoxAt(heif, type) + 7] = 'Q';
    return bytes;
}

// The least-significant-first bits of a JPEG XL codestream's start: its signature, the size
// header and image metadata that are all defaults, for a picture of width x height.
PhotoBytes jxlHeaderClaiming(std::uint32_t width, std::uint32_t height) {
    PhotoBytes bytes = {0xFF, 0x0A};
    std::uint64_t bits = 0;
    int count = 0;
    auto put = [&](std::uint64_t value, int length) {
        bits |= value << count;
        count += length;
    };
    put(0, 1);  // not a small size
    put(3, 2);  // the height less one in 30 bits
    put(height - 1, 30);
    put(0, 3);  // no fixed ratio: the width follows
    put(3, 2);
    std::uint64_t high = 0;  // the bits past the first 64
    const std::uint64_t widthBits = width - 1;
    bits |= widthBits << count;
    high = count > 34 ? widthBits >> (64 - count) : 0;
    count += 30;
    for (int i = 0; i < 8; ++i) {
        bytes.push_back(std::uint8_t(bits >> (8 * i)));
    }
    // The metadata's all-default flag, then padding.
    bytes.push_back(std::uint8_t(high | (1u << (count - 64))));
    bytes.resize(bytes.size() + 16, 0);
    return bytes;
}

PhotoBytes smallJxl(bool container = false) {
    JxlOptions options;
    options.container = container;
    return encodePhotoJxl(gradientPicture(64, 48, 2), options);
}

// What a refused file may leave on the standard error stream: nothing of the program's own.
// Debian's libjxl is built to print its decoder's failures (lines naming its sources,
// "./lib/jxl/..."), and its dav1d to print a check it failed; neither can be turned off from
// outside, so those lines alone are let through.
bool onlyTheLibrariesOwnLines(const std::string& printed) {
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("./lib/jxl/", 0) != 0 && line.rfind("Input validation check", 0) != 0) {
            return false;
        }
    }
    return true;
}

// A picture whose size the codec cannot code as it is (here an odd one) is stored by libheif's
// encoder as a grid item: a larger coded picture as its one tile, the grid saying the size to
// show, as a phone stores its tiles. libheif puts it together and crops it: the quarters are
// where they belong, the padding nowhere.
TEST(HeifGrid, AGridItemIsPutTogetherAndCroppedToItsSize) {
    const Rgba quarters[4] = {green, red, white, blue};
    for (const bool avif : {false, true}) {
        HeifOptions options;
        options.avif = avif;
        const PhotoBytes bytes = encodePhotoHeif(quarteredPicture(75, 57, quarters), options);
        const char* name = avif ? "avif" : "heic";
        if (!avif) {
            // An item of type grid whose derived image references name its tile.
            ASSERT_NE(heifBoxAt(bytes, "grid"), 0u) << name;
            ASSERT_NE(heifBoxAt(bytes, "dimg"), 0u) << name;
        }
        PhotoSquare square{};
        std::string reason;
        ASSERT_TRUE(decode(bytes, 57, square, reason)) << name << ": " << reason;
        for (int q = 0; q < 4; ++q) {
            expectNear(quarterCentre(square, q),
                       {quarters[q].red, quarters[q].green, quarters[q].blue}, 12,
                       std::string(name) + " quarter " + std::to_string(q));
        }
        // The square's edges come from the picture, not from the coded picture's padding, which
        // would be its last row and column repeated or black.
        const std::uint8_t* bottomRight = &square.pixels[(std::size_t(56) * 57 + 56) * 3];
        expectNear({bottomRight[0], bottomRight[1], bottomRight[2]},
                   {blue.red, blue.green, blue.blue}, 16, std::string(name) + " corner");
    }
}

// libheif stores a picture of odd size and its alpha plane as two grids, each of one larger tile
// cropped to the picture's size. A file whose colour grid claims more rows than its alpha grid
// has (as a damaged one may) is decoded by libheif with an alpha plane smaller than the picture:
// it is refused as damaged, never read past that plane's end.
TEST(HeifGrid, AnAlphaPlaneSmallerThanThePictureIsRefusedAsDamaged) {
    RgbaPicture picture = gradientPicture(24, 17, 1);
    for (std::size_t i = 3; i < picture.pixels.size(); i += 4) {
        picture.pixels[i] = 128;
    }
    PhotoBytes heic = encodePhotoHeif(picture, {});
    // Each grid's description: version, flags, rows and columns less one, width and height.
    const std::uint8_t grid[8] = {0, 0, 0, 0, 0, 24, 0, 17};
    const auto first = std::search(heic.begin(), heic.end(), grid, grid + 8);
    ASSERT_NE(first, heic.end());
    ASSERT_NE(std::search(first + 1, heic.end(), grid, grid + 8), heic.end()) << "an alpha grid";
    first[6] = 0x10;  // 4113 rows
    PhotoSquare square{};
    std::string reason;
    EXPECT_FALSE(decode(heic, 16, square, reason));
    EXPECT_EQ(reason, photoDamaged);
}

TEST(LaterFormatFailures, EachGivesItsReasonInTheProgramsWords) {
    const PhotoBytes heic = smallHeif(false);
    const PhotoBytes avif = smallHeif(true);
    const PhotoBytes jxl = smallJxl();
    const PhotoBytes boxed = smallJxl(true);
    const std::string tooLarge = photoDecodeTooLarge;
    const FailureCase cases[] = {
        {"heicSignatureOnly", cut(heic, 12), photoDamaged},
        {"heicCutInItsBoxes", cut(heic, heifBoxAt(heic, "iloc") + 6), ""},
        {"heicCutInItsData", cut(heic, heic.size() * 3 / 5), photoEndsEarly},
        {"heicWithoutItsLastByte", cut(heic, heic.size() - 1), photoEndsEarly},
        {"heicWithoutItsItemLocations", heifWithoutBox(heic, "iloc"), photoDamaged},
        {"heicWithoutItsCodingSetup", heifWithoutBox(heic, "hvcC"), ""},
        {"heicOf400Megapixels", heifClaiming(false, 20000, 20000), "20000 x 20000 pixels"},
        {"heicOf54MegapixelsAt10Bits", heifClaiming(false, 9000, 6000, 10), tooLarge.c_str()},
        {"heicOf45MegapixelsWithAlpha", heifClaiming(false, 8200, 5500, 8, true), tooLarge.c_str()},
        {"avifCutInItsData", cut(avif, avif.size() * 3 / 5), photoEndsEarly},
        {"avifWithoutItsItemLocations", heifWithoutBox(avif, "iloc"), photoDamaged},
        {"avifOf400Megapixels", heifClaiming(true, 20000, 20000), "20000 x 20000 pixels"},
        {"avifOf30MegapixelsAt10Bits", heifClaiming(true, 6000, 5000, 10), tooLarge.c_str()},
        {"jxlSignatureOnly", cut(jxl, 2), photoEndsEarly},
        {"jxlCutInItsHeader", cut(jxl, 12), photoEndsEarly},
        {"jxlCutInItsData", cut(jxl, jxl.size() * 3 / 5), photoEndsEarly},
        {"jxlWithoutItsLastByte", cut(jxl, jxl.size() - 1), photoEndsEarly},
        {"jxlDamaged", withByte(jxl, jxl.size() / 2, jxl[jxl.size() / 2] ^ 0xFF), photoDamaged},
        {"jxlInItsContainerCut", cut(boxed, boxed.size() * 3 / 5), photoEndsEarly},
        {"jxlOf400Megapixels", jxlHeaderClaiming(20000, 20000), "20000 x 20000 pixels"},
        {"jxlOf36Megapixels", jxlHeaderClaiming(6000, 6000), tooLarge.c_str()},
    };
    for (const FailureCase& c : cases) {
        PhotoSquare square{};
        std::string reason;
        testing::internal::CaptureStderr();
        const bool decoded = decode(c.bytes, 64, square, reason);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(decoded) << c.name;
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.name << ": " << reason;
        if (reason.find(" pixels is more than") == std::string::npos) {
            bool ours = false;
            for (const char* phrase : photoFixedReasons) {
                ours = ours || reason == phrase;
            }
            EXPECT_TRUE(ours) << c.name << ": \"" << reason << "\" is not the program's phrase";
        }
        EXPECT_TRUE(onlyTheLibrariesOwnLines(printed)) << c.name << ": " << printed;
    }
}

TEST(PhotoFailures, FilesThatCannotBeReadGiveTheirReasonWithoutWaiting) {
    const std::string folder = temporaryFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(mkfifo((folder + "pipe.jpg").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((folder + "folder.png").c_str(), 0700), 0);
    ASSERT_TRUE(writeFileBytes(folder + "note.jpg", {'n', 'o', 't', 'e'}));
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"missing.jpg", "No such file or directory"},
        {"pipe.jpg", "not a regular file"},  // opening it must not wait for a writer
        {"folder.png", "not a regular file"},
        {"note.jpg", "not a JPEG, PNG, WebP, HEIF or JPEG XL picture"},
    };
    for (const auto& c : cases) {
        PhotoTexels texels{};
        std::string reason;
        EXPECT_EQ(preparePhoto(folder + c.name, 64, texels, reason), PhotoOutcome::Refused)
            << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
    }
}

TEST(PhotoFailures, AreReportedAsOneLineNamingTheFileAndTheReason) {
    testing::internal::CaptureStderr();
    reportPhotoFailure("/photos/broken.jpg", "Premature end of JPEG file");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "glimmerdale: /photos/broken.jpg: Premature end of JPEG file\n");
}

// A WebP named as a JPEG is read as what its bytes say it is.
TEST(PhotoFile, ReadsAWebpByItsContentWhateverItsName) {
    const std::string folder = temporaryFolder();
    const Rgba quarters[4] = {red, green, blue, white};
    WebpOptions lossless;
    lossless.lossless = true;
    ASSERT_TRUE(writeFileBytes(folder + "holiday.jpg",
                               encodePhotoWebp(quarteredPicture(50, 30, quarters), lossless)));
    PhotoTexels texels{};
    std::string reason;
    ASSERT_EQ(preparePhoto(folder + "holiday.jpg", 64, texels, reason), PhotoOutcome::Made)
        << reason;
    const std::uint8_t* p = &texels.bytes[(std::size_t(24) * 64 + 24) * 3];
    EXPECT_EQ(p[0], red.red);
    EXPECT_EQ(p[1], red.green);
    EXPECT_EQ(p[2], red.blue);
}

// HEIC, AVIF and JPEG XL named as JPEG or PNG are read as what their bytes say they are.
TEST(PhotoFile, ReadsEachLaterFormatByItsContentWhateverItsName) {
    const std::string folder = temporaryFolder();
    const Rgba quarters[4] = {red, green, blue, white};
    const RgbaPicture picture = quarteredPicture(50, 30, quarters);
    const struct {
        const char* name;
        EncodedKind kind;
    } cases[] = {
        {"heic.jpg", {Format::Heic, 8, false, false}},
        {"avif.jpg", {Format::Avif, 8, false, false}},
        {"jxl.jpg", {Format::Jxl, 8, false, false}},
        {"boxed-jxl.png", {Format::Jxl, 8, false, true}},
        {"heic10.webp", {Format::Heic, 10, false, false}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(writeFileBytes(folder + c.name, encodeKind(c.kind, picture)));
        PhotoTexels texels{};
        std::string reason;
        ASSERT_EQ(preparePhoto(folder + c.name, 64, texels, reason), PhotoOutcome::Made)
            << c.name << ": " << reason;
        const std::uint8_t* p = &texels.bytes[(std::size_t(24) * 64 + 24) * 3];
        EXPECT_NEAR(p[0], red.red, 12) << c.name;
        EXPECT_NEAR(p[1], red.green, 12) << c.name;
        EXPECT_NEAR(p[2], red.blue, 12) << c.name;
    }
}

// The first bytes that tell each format, and others that look alike but are none of them.
TEST(PhotoSignature, TellsEachFormatByItsFirstBytesAlone) {
    const auto box = [](const char* brand) {
        return PhotoBytes{0,
                          0,
                          0,
                          0x18,
                          'f',
                          't',
                          'y',
                          'p',
                          std::uint8_t(brand[0]),
                          std::uint8_t(brand[1]),
                          std::uint8_t(brand[2]),
                          std::uint8_t(brand[3])};
    };
    const PhotoBytes container = {0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    const struct {
        const char* name;
        PhotoBytes bytes;
        bool photo;
    } cases[] = {
        {"heic", box("heic"), true},
        {"heix", box("heix"), true},
        {"mif1", box("mif1"), true},
        {"msf1", box("msf1"), true},
        {"avif", box("avif"), true},
        {"avis", box("avis"), true},
        {"mp4Video", box("isom"), false},
        {"quickTime", box("qt  "), false},
        {"ftypCutInItsBrand", cut(box("heic"), 11), false},
        {"jxlCodestream", {0xFF, 0x0A}, true},
        {"jxlContainer", container, true},
        {"jxlContainerCut", cut(container, 11), false},
        {"jxlContainerOfAnotherKind", withByte(container, 7, 'X'), false},
        {"jpeg2000Codestream", {0xFF, 0x4F, 0xFF, 0x51}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(looksLikePhoto(c.bytes.data(), c.bytes.size()), c.photo) << c.name;
    }
}

TEST(PhotoFile, MakesTheTexelsOfAGoodFile) {
    const std::string folder = temporaryFolder();
    const Rgba quarters[4] = {red, green, blue, white};
    ASSERT_TRUE(writeFileBytes(
        folder + "good.photo",
        encodePhotoPng(quarteredPicture(50, 30, quarters), {PNG_COLOR_TYPE_RGBA, 8})));
    PhotoTexels texels{};
    std::string reason;
    ASSERT_EQ(preparePhoto(folder + "good.photo", 64, texels, reason), PhotoOutcome::Made)
        << reason;
    EXPECT_EQ(texels.side, 64u);
    EXPECT_EQ(texels.bytes.size(), photoTexelBytes(64));
    // The square's top-left quarter lies just up and left of the texture's centre.
    const std::uint8_t* p = &texels.bytes[(std::size_t(24) * 64 + 24) * 3];
    EXPECT_EQ(p[0], red.red);
    EXPECT_EQ(p[1], red.green);
}

}  // namespace
