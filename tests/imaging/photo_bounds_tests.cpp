// What a hostile or merely huge photograph may cost, and leaving a decode when the run ends: PNG
// chunks that claim gigabytes, progressive JPEGs whose coefficients would fill the memory, Exif
// segments by the thousand, large WebPs and files that are no picture, each decoded in a child
// process whose peak resident size is held to a small bound; HEIF and JPEG XL pictures, which
// their libraries decode whole, held to what their headers were judged to cost; and decodes
// asked to stop while they run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "imaging/heif_boxes.h"
#include "imaging/heif_photo.h"
#include "imaging/heif_tiles.h"
#include "imaging/photo_file.h"
#include "imaging/photo_limits.h"
#include "imaging/photo_reasons.h"
#include "imaging/photo_square.h"
#include "imaging/photo_supply.h"
#include "support/heif_grid_fixture.h"
#include "support/heif_jxl_fixtures.h"
#include "support/photo_fixtures.h"

namespace {

// Far below what the faults cost (hundreds of megabytes to two gigabytes) and far above what a
// small decode needs, under the sanitizers too.
constexpr long residentGrowthBoundKilobytes = 24 * 1024;

struct MeasuredDecode {
    bool ended;            // the child ended by itself, with status 0
    PhotoOutcome outcome;  // what the decode came to
    std::string reason;    // why it refused
    long growth;           // the child's peak resident kilobytes over what it held before
    std::string printed;   // what it wrote on the standard error stream
};

// The peak resident size, from /proc/self/status, which clear_refs can set back to the size now.
long peakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// Gives back what the parent freed but kept, which the decode would otherwise take again unseen,
// and sets the peak back to what is resident then: the peak inherited from the parent would hide
// as much again.
void startMeasuringFromHere() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string readAll(int descriptor) {
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = read(descriptor, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, std::size_t(got));
    }
    return text;
}

// Runs decode (returning the outcome and filling the reason) in a child process, so that the
// peak resident size belongs to the decode alone.
template <typename Decode>
MeasuredDecode measureInChild(Decode decode) {
    MeasuredDecode measured{false, PhotoOutcome::Refused, "", 0, ""};
    int result[2], errors[2];
    if (pipe(result) != 0 || pipe(errors) != 0) {
        return measured;
    }
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        close(errors[0]);
        dup2(errors[1], STDERR_FILENO);
        startMeasuringFromHere();
        const long before = peakResidentKilobytes();
        std::string reason;
        const PhotoOutcome outcome = decode(reason);
        const long growth = peakResidentKilobytes() - before;
        const std::string line =
            std::to_string(int(outcome)) + " " + std::to_string(growth) + " " + reason;
        const ssize_t written = write(result[1], line.data(), line.size());
        _exit(written == ssize_t(line.size()) ? 0 : 1);
    }
    close(result[1]);
    close(errors[1]);
    const std::string line = readAll(result[0]);
    measured.printed = readAll(errors[0]);
    close(result[0]);
    close(errors[0]);
    int status = 0;
    waitpid(child, &status, 0);
    measured.ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    int outcome = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%d %ld %n", &outcome, &measured.growth, &used) >= 2) {
        measured.outcome = PhotoOutcome(outcome);
        measured.reason = line.substr(std::size_t(used));
    }
    return measured;
}

MeasuredDecode measureDecode(const PhotoBytes& bytes) {
    return measureInChild([&bytes](std::string& reason) {
        PhotoSquare square{};
        return decodePhotoSquare(bytes.data(), bytes.size(), 64, square, reason);
    });
}

// A refusal is one line of the program's own, nothing else is printed, and a picture is shown.
void expectOneLineOrAPicture(const MeasuredDecode& measured, const std::string& name) {
    ASSERT_TRUE(measured.ended) << name;
    EXPECT_NE(measured.outcome, PhotoOutcome::Abandoned) << name;
    if (measured.outcome == PhotoOutcome::Refused) {
        EXPECT_FALSE(measured.reason.empty()) << name;
        EXPECT_EQ(measured.reason.find('\n'), std::string::npos) << name << ": " << measured.reason;
    } else {
        EXPECT_EQ(measured.reason, "") << name;
    }
    EXPECT_EQ(measured.printed, "") << name;
}

constexpr Rgba red{220, 30, 40, 255};
constexpr Rgba green{30, 200, 60, 255};
constexpr Rgba blue{40, 50, 210, 255};
constexpr Rgba white{240, 240, 240, 255};

void appendBigEndian(PhotoBytes& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(std::uint8_t(value >> shift));
    }
}

// The offset of the first chunk of that type in a PNG file, or 0.
std::size_t pngChunkAt(const PhotoBytes& png, const char* type) {
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = std::uint32_t(png[at]) << 24 |
                                     std::uint32_t(png[at + 1]) << 16 |
                                     std::uint32_t(png[at + 2]) << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], type, 4) == 0) {
            return at;
        }
        at += 12 + std::size_t(length);
    }
    return 0;
}

// The header of a chunk that says it holds 2 GiB less one byte, then a few bytes of its data.
PhotoBytes lyingChunk(const char* type) {
    PhotoBytes chunk;
    appendBigEndian(chunk, 0x7FFFFFFF);
    chunk.insert(chunk.end(), type, type + 4);
    const char keyword[] = "Comment";
    chunk.insert(chunk.end(), keyword, keyword + sizeof keyword);
    return chunk;
}

PhotoBytes smallPng() {
    return encodePhotoPng(quarteredPicture(16, 16, {red, green, blue, white}),
                          {PNG_COLOR_TYPE_RGB, 8});
}

enum class LiePlace {
    EndOfFile,     // 49 bytes: the signature, IHDR and the lying chunk's start, then nothing
    BeforePixels,  // the lie between IHDR and the pixels, the whole picture after it
    AfterPixels,   // the pixels whole, the lie before IEND
};

PhotoBytes pngWithLie(const char* type, LiePlace place) {
    const PhotoBytes png = smallPng();
    const std::size_t afterHeader = 8 + 25;  // the signature and IHDR
    const std::size_t end = pngChunkAt(png, "IEND");
    const std::size_t at = place == LiePlace::AfterPixels ? end : afterHeader;
    PhotoBytes bytes(png.begin(), png.begin() + long(at));
    const PhotoBytes lie = lyingChunk(type);
    bytes.insert(bytes.end(), lie.begin(), lie.end());
    if (place != LiePlace::EndOfFile) {
        bytes.insert(bytes.end(), png.begin() + long(at), png.end());
    }
    return bytes;
}

// ---- PNG chunks that claim more than the file holds ----

TEST(PhotoMemoryBound, APngChunkThatClaimsGigabytesCostsNoMoreThanASmallBound) {
    const char* kinds[] = {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT", "iCCP", "eXIf", "quIt"};
    const struct {
        const char* name;
        LiePlace place;
    } places[] = {
        {"atTheEndOfTheFile", LiePlace::EndOfFile},
        {"beforeThePixels", LiePlace::BeforePixels},
        {"afterThePixels", LiePlace::AfterPixels},
    };
    EXPECT_EQ(pngWithLie("tEXt", LiePlace::EndOfFile).size(), 49u);
    for (const char* kind : kinds) {
        for (const auto& place : places) {
            const std::string name = std::string(kind) + " " + place.name;
            const MeasuredDecode measured = measureDecode(pngWithLie(kind, place.place));
            expectOneLineOrAPicture(measured, name);
            EXPECT_LT(measured.growth, residentGrowthBoundKilobytes) << name;
            if (place.place == LiePlace::AfterPixels) {
                // The pixels are whole: the lie lies where the program never reads.
                EXPECT_EQ(measured.outcome, PhotoOutcome::Made) << name << ": " << measured.reason;
            } else {
                // Its data would run past the end of the file.
                EXPECT_EQ(measured.outcome, PhotoOutcome::Refused) << name;
                EXPECT_EQ(measured.reason, "the file ends early") << name;
            }
        }
    }
}

// ---- JPEG ----

// A progressive JPEG of 16 x 16 pixels whose frame header is made to say width x height.
PhotoBytes progressiveJpegClaiming(std::uint16_t width, std::uint16_t height, bool fullChroma) {
    JpegOptions options;
    options.progressive = true;
    options.fullChroma = fullChroma;
    PhotoBytes jpeg = encodePhotoJpeg(quarteredPicture(16, 16, {red, green, blue, white}), options);
    for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xC2) {
            jpeg[at + 5] = std::uint8_t(height >> 8), jpeg[at + 6] = std::uint8_t(height);
            jpeg[at + 7] = std::uint8_t(width >> 8), jpeg[at + 8] = std::uint8_t(width);
            break;
        }
    }
    return jpeg;
}

// A real progressive picture at full colour, 6000 x 6000 (36 megapixels, within the pixel
// limit): its coefficients would take 206 MiB, all of it touched as the scans come in.
PhotoBytes bigProgressiveJpeg() {
    const int side = 6000;
    std::vector<std::uint8_t> samples(std::size_t(side) * side * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            std::uint8_t* p = &samples[(std::size_t(y) * side + x) * 3];
            p[0] = std::uint8_t(x * 255 / side);
            p[1] = std::uint8_t(y * 255 / side);
            p[2] = std::uint8_t((x + y) % 251);
        }
    }
    JpegOptions options;
    options.progressive = true;
    options.fullChroma = true;
    options.quality = 75;
    return encodeJpegSamples(samples, side, side, options);
}

TEST(PhotoMemoryBound, AProgressiveJpegWhoseCoefficientsWouldPassTheCapIsRefusedFromItsHeader) {
    const std::string tooLarge =
        "the picture needs more memory to decode than this program gives it";
    const MeasuredDecode real = measureDecode(bigProgressiveJpeg());
    expectOneLineOrAPicture(real, "6000 x 6000 at full colour");
    EXPECT_EQ(real.outcome, PhotoOutcome::Refused);
    EXPECT_EQ(real.reason, tooLarge);
    EXPECT_LT(real.growth, residentGrowthBoundKilobytes);
    // Headers that claim 64 megapixels over the data of a small picture: 366 MiB of coefficients
    // at full colour and 183 MiB with the colour halved, refused before any data is read.
    for (const bool fullChroma : {true, false}) {
        const MeasuredDecode measured =
            measureDecode(progressiveJpegClaiming(8000, 8000, fullChroma));
        const std::string name = fullChroma ? "claimed 4:4:4" : "claimed 4:2:0";
        expectOneLineOrAPicture(measured, name);
        EXPECT_EQ(measured.outcome, PhotoOutcome::Refused) << name;
        EXPECT_EQ(measured.reason, tooLarge) << name;
        EXPECT_LT(measured.growth, residentGrowthBoundKilobytes) << name;
    }
}

TEST(PhotoMemoryBound, AProgressiveJpegUnderTheCapIsShown) {
    JpegOptions options;
    options.progressive = true;
    options.fullChroma = true;
    const PhotoBytes jpeg = encodePhotoJpeg(gradientPicture(1200, 900, 4), options);
    PhotoSquare square{};
    std::string reason;
    EXPECT_EQ(decodePhotoSquare(jpeg.data(), jpeg.size(), 64, square, reason), PhotoOutcome::Made)
        << reason;
}

// A JPEG with `count` APP1 segments of 64 KiB that are no Exif block, then one that is.
PhotoBytes jpegWithManyApp1Segments(int count, int orientation) {
    JpegOptions options;
    options.orientation = orientation;
    const PhotoBytes plain =
        encodePhotoJpeg(quarteredPicture(48, 32, {red, green, blue, white}), options);
    PhotoBytes bytes(plain.begin(), plain.begin() + 2);  // SOI
    const std::size_t payload = 65533;
    for (int i = 0; i < count; ++i) {
        bytes.push_back(0xFF);
        bytes.push_back(0xE1);
        bytes.push_back(std::uint8_t((payload + 2) >> 8));
        bytes.push_back(std::uint8_t(payload + 2));
        bytes.insert(bytes.end(), {'h', 't', 't', 'p', ':', '/', '/'});
        bytes.resize(bytes.size() + payload - 7, std::uint8_t('x'));
    }
    bytes.insert(bytes.end(), plain.begin() + 2, plain.end());
    return bytes;
}

TEST(PhotoMemoryBound, ExifSegmentsAreReadWhereTheyLieNotCopied) {
    // 75 MiB of APP1 segments before the picture.
    const PhotoBytes jpeg = jpegWithManyApp1Segments(1200, 6);
    const MeasuredDecode measured = measureDecode(jpeg);
    expectOneLineOrAPicture(measured, "many APP1");
    EXPECT_EQ(measured.outcome, PhotoOutcome::Made) << measured.reason;
    EXPECT_LT(measured.growth, residentGrowthBoundKilobytes);
    // And the orientation behind them is still honoured: stored wide, shown turned.
    PhotoSquare square{};
    std::string reason;
    ASSERT_EQ(decodePhotoSquare(jpeg.data(), jpeg.size(), 32, square, reason), PhotoOutcome::Made);
    const std::uint8_t* topLeft = &square.pixels[(std::size_t(8) * 32 + 8) * 3];
    // Orientation 6: the upright top left shows the stored bottom left, blue.
    EXPECT_NEAR(topLeft[0], blue.red, 8);
    EXPECT_NEAR(topLeft[2], blue.blue, 8);
}

TEST(PhotoMemoryBound, AFileIsJudgedByItsFirstBytesBeforeTheRestIsRead) {
    const std::string path = testing::TempDir() + "photo_bounds_not_a_picture.jpg";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << "hello, this is a letter\n";
    }
    // 200 MB, within the file limit, all but the first bytes a hole that costs no disk.
    ASSERT_EQ(truncate(path.c_str(), 200'000'000), 0);
    const MeasuredDecode measured = measureInChild([&path](std::string& reason) {
        PhotoTexels texels{};
        return preparePhoto(path, 64, texels, reason);
    });
    std::remove(path.c_str());
    expectOneLineOrAPicture(measured, "letter");
    EXPECT_EQ(measured.outcome, PhotoOutcome::Refused);
    EXPECT_EQ(measured.reason, "not a JPEG, PNG, WebP, HEIF or JPEG XL picture");
    EXPECT_LT(measured.growth, residentGrowthBoundKilobytes);
}

// ---- WebP ----

// A lossy WebP of 6000 x 4000 pixels: decoded whole it would take 92 MiB as RGBA.
TEST(PhotoMemoryBound, ALargeWebpIsDecodedCroppedAndScaledWithinASmallBound) {
    const PhotoBytes webp = encodePhotoWebp(gradientPicture(6000, 4000, 7), {});
    const MeasuredDecode measured = measureDecode(webp);
    expectOneLineOrAPicture(measured, "6000 x 4000 WebP");
    EXPECT_EQ(measured.outcome, PhotoOutcome::Made) << measured.reason;
    EXPECT_LT(measured.growth, residentGrowthBoundKilobytes);
}

// Headers over the data of a small picture, refused before a pixel is decoded: one past the
// pixel cap, one lossless picture whose every pixel libwebp would hold (244 MiB).
TEST(PhotoMemoryBound, AWebpPastTheCapsIsRefusedFromItsHeader) {
    PhotoBytes lossy = encodePhotoWebp(quarteredPicture(16, 16, {red, green, blue, white}), {});
    lossy[26] = 0xFF, lossy[27] = 0x3F, lossy[28] = 0xFF, lossy[29] = 0x3F;  // 16383 x 16383
    WebpOptions losslessOptions;
    losslessOptions.lossless = true;
    PhotoBytes lossless =
        encodePhotoWebp(quarteredPicture(16, 16, {red, green, blue, white}), losslessOptions);
    // 8000 x 8000: fourteen bits of width less one, fourteen of height less one.
    const std::uint32_t bits = 7999u | 7999u << 14;
    for (int i = 0; i < 3; ++i) {
        lossless[21 + i] = std::uint8_t(bits >> (8 * i));
    }
    lossless[24] = std::uint8_t((lossless[24] & 0xF0) | (bits >> 24));
    const struct {
        const char* name;
        PhotoBytes bytes;
        std::string reason;
    } cases[] = {
        {"lossy of 268 megapixels", lossy, "16383 x 16383 pixels is more than this program takes"},
        {"lossless of 64 megapixels", lossless,
         "the picture needs more memory to decode than this program gives it"},
    };
    for (const auto& c : cases) {
        const MeasuredDecode measured = measureDecode(c.bytes);
        expectOneLineOrAPicture(measured, c.name);
        EXPECT_EQ(measured.outcome, PhotoOutcome::Refused) << c.name;
        EXPECT_EQ(measured.reason, c.reason) << c.name;
        EXPECT_LT(measured.growth, residentGrowthBoundKilobytes) << c.name;
    }
}

// ---- HEIC, AVIF and JPEG XL ----

// libheif and libjxl decode a whole picture before anything of it can be had; what they hold
// for it must stay within what its header was judged to cost, which the caps keep within a
// bound (heifWholePictureByteLimit, jxlWholePictureByteLimit), with room for the decoders' own
// tables and threads.
TEST(PhotoMemoryBound, AHeifOrJpegXlCostsNoMoreThanItsHeaderWasJudgedTo) {
    const RgbaPicture picture = gradientPicture(3000, 2000, 8);
    HeifOptions avif;
    avif.avif = true;
    HeifOptions deep;
    deep.bitDepth = 10;
    const long judgedHeic = long(heifWholePictureBytes(3000 * 2000, 8, false, true) / 1024);
    const long judgedDeepHeic = long(heifWholePictureBytes(3000 * 2000, 10, false, true) / 1024);
    const long judgedAvif = long(heifWholePictureBytes(3000 * 2000, 8, false, false) / 1024);
    const long judgedJxl = 3000L * 2000 * 16 / 1024;
    // AddressSanitizer's quarantine keeps what the decoders free, so that nothing they free is
    // used again: there the peak may reach twice the judgment.
#if defined(__SANITIZE_ADDRESS__)
    const long sanitized = 2;
#else
    const long sanitized = 1;
#endif
    const long room = 4 * 1024;
    const struct {
        const char* name;
        PhotoBytes bytes;
        long judged;  // kilobytes
    } cases[] = {
        {"heic 6 MP", encodePhotoHeif(picture, {}), judgedHeic},
        {"heic 6 MP at 10 bits", encodePhotoHeif(picture, deep), judgedDeepHeic},
        {"avif 6 MP", encodePhotoHeif(picture, avif), judgedAvif},
        {"jxl 6 MP", encodePhotoJxl(picture, {}), judgedJxl},
    };
    for (const auto& c : cases) {
        const MeasuredDecode measured = measureDecode(c.bytes);
        expectOneLineOrAPicture(measured, c.name);
        EXPECT_EQ(measured.outcome, PhotoOutcome::Made) << c.name << ": " << measured.reason;
        EXPECT_LT(measured.growth, c.judged * sanitized + room)
            << c.name << ": judged " << c.judged << " KiB";
    }
}

// A phone's 48-megapixel HEIC, a grid of 512 x 512 tiles, is decoded a band of tiles at a time:
// it holds what its header judged one band to cost, a few megabytes where the whole picture put
// together would take hundreds (and be refused for it).
TEST(PhotoMemoryBound, A48MegapixelGridHeicHoldsOneBandOfTilesAtATime) {
    const Rgba quarters[4] = {
        {220, 30, 40, 255}, {30, 200, 60, 255}, {40, 50, 210, 255}, {240, 240, 240, 255}};
    HeifGridOptions options;
    options.tileSide = 512;
    const PhotoBytes bytes = encodePhotoHeifGrid(quarteredPicture(8000, 6000, quarters), options);
    HeifTilePlan plan;
    ASSERT_EQ(planHeifTiles(bytes.data(), bytes.size(), plan), HeifTileVerdict::Tiles);
    const long judged = long(heifTileBandBytes(plan, 8) / 1024);
    EXPECT_LT(judged, long(heifTileBandByteLimit / 1024));
    // AddressSanitizer's quarantine keeps what each tile's decode frees, so that nothing freed
    // is used again: over the 156 tiles the square needs, there the peak reaches about three
    // times the judgment.
#if defined(__SANITIZE_ADDRESS__)
    const long sanitized = 4;
#else
    const long sanitized = 1;
#endif
    const long room = 4 * 1024;
    const MeasuredDecode measured = measureDecode(bytes);
    expectOneLineOrAPicture(measured, "heic grid of 48 MP");
    EXPECT_EQ(measured.outcome, PhotoOutcome::Made) << measured.reason;
    EXPECT_LT(measured.growth, judged * sanitized + room) << "judged " << judged << " KiB";
}

// libheif makes room for a picture of the size a grid's description gives, whatever its ispe
// says, before the program can judge anything by it: such a file is judged by its own boxes.
TEST(PhotoMemoryBound, AGridWhoseDescriptionClaimsMoreThanItsTilesCostsNothing) {
    const Rgba quarters[4] = {
        {220, 30, 40, 255}, {30, 200, 60, 255}, {40, 50, 210, 255}, {240, 240, 240, 255}};
    HeifGridOptions options;
    options.tileSide = 64;
    const PhotoBytes grid = encodePhotoHeifGrid(quarteredPicture(170, 110, quarters), options);
    std::size_t description = 0;
    for (std::size_t at = 4; at + 4 <= grid.size() && description == 0; ++at) {
        if (std::memcmp(&grid[at], "idat", 4) == 0) {
            description = at + 4;
        }
    }
    ASSERT_NE(description, 0u);
    const struct {
        const char* name;
        int width, height;       // claimed by the description, its ispe still 170 x 110
        bool spoiltReference;    // the grid's reference box a size no box can have
        const char* reasonPart;  // more than the cap, or more than its six tiles cover
    } cases[] = {
        {"750 MP", 30000, 25000, false, "30000 x 25000 pixels"},
        {"54 MP", 9000, 6000, false, "the picture data is damaged"},
        // As the fuzzer found it: what comes before the spoilt box is still read, and judged.
        {"750 MP with a spoilt box", 30000, 25000, true, "30000 x 25000 pixels"},
    };
    for (const auto& c : cases) {
        PhotoBytes bytes = grid;
        if (c.spoiltReference) {
            for (std::size_t at = 4; at + 4 <= bytes.size(); ++at) {
                if (std::memcmp(&bytes[at], "dimg", 4) == 0) {
                    bytes[at - 1] = 3;
                    break;
                }
            }
        }
        // The output width and height, 16 bits each after version, flags, rows and columns.
        bytes[description + 4] = std::uint8_t(c.width >> 8);
        bytes[description + 5] = std::uint8_t(c.width & 0xFF);
        bytes[description + 6] = std::uint8_t(c.height >> 8);
        bytes[description + 7] = std::uint8_t(c.height & 0xFF);
        const MeasuredDecode measured = measureDecode(bytes);
        expectOneLineOrAPicture(measured, c.name);
        EXPECT_EQ(measured.outcome, PhotoOutcome::Refused) << c.name;
        EXPECT_NE(measured.reason.find(c.reasonPart), std::string::npos)
            << c.name << ": " << measured.reason;
        EXPECT_LT(measured.growth, residentGrowthBoundKilobytes) << c.name;
    }
}

// A grid's tile may itself be a derived picture, and libheif decodes an overlay tile by first
// making room for the canvas its own data describes, whatever the grid's size: the fuzzer found
// a 6 KB file whose overlay tile of 26995 x 28773 pixels took 2.3 GB. Such a file is judged by
// the largest picture it is made of.
TEST(PhotoMemoryBound, AGridTileThatIsAnOverlayOfAHugeCanvasCostsNothing) {
    const Rgba quarters[4] = {
        {220, 30, 40, 255}, {30, 200, 60, 255}, {40, 50, 210, 255}, {240, 240, 240, 255}};
    HeifGridOptions options;
    options.tileSide = 64;
    PhotoBytes bytes = encodePhotoHeifGrid(quarteredPicture(128, 64, quarters), options);
    HeifBoxes boxes;
    ASSERT_TRUE(readHeifBoxes(bytes.data(), bytes.size(), boxes));
    const HeifItem* grid = findHeifItem(boxes, boxes.primary);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->derived.size(), 2u);
    const HeifItem* tile = findHeifItem(boxes, grid->derived[1]);
    ASSERT_NE(tile, nullptr);
    ASSERT_FALSE(tile->extents.empty());
    // The tile's infe (version 2): its item id eight bytes after the box's type, its item type
    // four bytes after that.
    bool retyped = false;
    for (std::size_t at = 4; at + 16 <= bytes.size() && !retyped; ++at) {
        if (std::memcmp(&bytes[at], "infe", 4) == 0 && bytes[at + 4] == 2 &&
            (std::uint32_t(bytes[at + 8]) << 8 | bytes[at + 9]) == tile->id) {
            std::memcpy(&bytes[at + 12], "iovl", 4);
            retyped = true;
        }
    }
    ASSERT_TRUE(retyped);
    // Its data an overlay's description: version 0, 16-bit sizes, a black fill, 30000 x 25000.
    const std::uint8_t overlay[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x75, 0x30, 0x61, 0xA8};
    ASSERT_GE(tile->extents[0].size, sizeof overlay);
    std::memcpy(&bytes[tile->extents[0].offset], overlay, sizeof overlay);
    const MeasuredDecode measured = measureDecode(bytes);
    expectOneLineOrAPicture(measured, "grid with an overlay tile");
    EXPECT_EQ(measured.outcome, PhotoOutcome::Refused);
    EXPECT_EQ(measured.reason, photoDecodeTooLarge);
    EXPECT_LT(measured.growth, residentGrowthBoundKilobytes);
}

// libheif reads an item's data in idat past idat's end, into the boxes after it, where this
// program reads none: a grid whose description overruns idat is decoded by libheif at whatever
// size those bytes give (the fuzzer found one of 19561 x 27759 that took 2.2 GB). Such a grid is
// damaged. Here the description starts at its last byte, and libheif would read the free box
// after idat as a grid of 2150 x 29285.
TEST(PhotoMemoryBound, AGridWhoseDescriptionOverrunsIdatIsRefusedAsDamaged) {
    const Rgba quarters[4] = {
        {220, 30, 40, 255}, {30, 200, 60, 255}, {40, 50, 210, 255}, {240, 240, 240, 255}};
    HeifGridOptions options;
    options.tileSide = 64;
    options.descriptionOffset = 7;
    options.freeBoxAfterIdat = 8;
    const PhotoBytes bytes = encodePhotoHeifGrid(quarteredPicture(64, 64, quarters), options);
    const MeasuredDecode measured = measureDecode(bytes);
    expectOneLineOrAPicture(measured, "grid past idat");
    EXPECT_EQ(measured.outcome, PhotoOutcome::Refused);
    EXPECT_EQ(measured.reason, photoDamaged);
    EXPECT_LT(measured.growth, residentGrowthBoundKilobytes);
}

// ---- Leaving a decode when the run ends ----

struct BigPhoto {
    const char* name;
    PhotoBytes bytes;
};

// Pictures whose decode takes a good part of a second, so that the supply's stop, asked once the
// worker has begun one, comes while it runs.
const std::vector<BigPhoto>& bigPhotos() {
    static const std::vector<BigPhoto> photos = [] {
        const RgbaPicture picture = gradientPicture(3000, 3000, 6);
        JpegOptions progressive;
        progressive.progressive = true;
        HeifOptions avif;
        avif.avif = true;
        return std::vector<BigPhoto>{
            {"progressiveJpeg", encodePhotoJpeg(picture, progressive)},
            {"baselineJpeg", encodePhotoJpeg(picture, {})},
            {"png", encodePhotoPng(picture, {PNG_COLOR_TYPE_RGB, 8})},
            {"interlacedPng", encodePhotoPng(picture, {PNG_COLOR_TYPE_RGB, 8, true})},
            {"lossyWebp", encodePhotoWebp(picture, {})},
            {"losslessWebp", encodePhotoWebp(picture, {true})},
            {"heic", encodePhotoHeif(picture, {})},
            {"avif", encodePhotoHeif(picture, avif)},
            {"jxl", encodePhotoJxl(picture, {})},
        };
    }();
    return photos;
}

// The stop is looked at between the rows the decode gives out (and between the rows of blocks a
// progressive picture takes in), after the header is read and the decoder's buffers are made: a
// stop asked before the decode starts is met at its first row, whatever the machine's load, and
// the decode is left from there with all it made.
TEST(PhotoStop, ADecodeAskedToStopIsLeftAtItsFirstRowsAbandonedWithNothingSaid) {
    for (const BigPhoto& photo : bigPhotos()) {
        DecodeStop stop(true);
        PhotoSquare square{};
        std::string reason;
        testing::internal::CaptureStderr();
        const PhotoOutcome outcome = decodePhotoSquare(photo.bytes.data(), photo.bytes.size(), 512,
                                                       square, reason, photoPixelLimit, &stop);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << photo.name;
        EXPECT_EQ(outcome, PhotoOutcome::Abandoned) << photo.name;
        EXPECT_EQ(reason, "") << photo.name;
    }
}

TEST(PhotoStop, TheSameDecodesWithoutTheStopMakeTheirSquare) {
    for (const BigPhoto& photo : bigPhotos()) {
        DecodeStop stop(false);
        PhotoSquare square{};
        std::string reason;
        EXPECT_EQ(decodePhotoSquare(photo.bytes.data(), photo.bytes.size(), 64, square, reason,
                                    photoPixelLimit, &stop),
                  PhotoOutcome::Made)
            << photo.name << ": " << reason;
    }
}

TEST(PhotoStop, TheSupplysStopLeavesThePhotographItIsReadingUnreportedAndReturns) {
    const std::string path = testing::TempDir() + "photo_bounds_big.jpg";
    ASSERT_TRUE(writeFileBytes(path, bigPhotos()[0].bytes));
    testing::internal::CaptureStderr();
    {
        PhotoSupply supply({path});
        supply.start(1024);
        while (!supply.preparing() && supply.waitingCount() == 0) {
            std::this_thread::yield();
        }
        supply.stop();
        // Abandoned, not prepared, and not counted as a file that failed.
        EXPECT_EQ(supply.waitingCount(), 0u);
        EXPECT_EQ(supply.failedCount(), 0u);
        EXPECT_FALSE(supply.preparing());
        EXPECT_EQ(supply.ready(), nullptr);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::remove(path.c_str());
}

}  // namespace
