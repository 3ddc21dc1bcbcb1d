// The orders the user's photographs are shown in: paths in natural order, the time each was taken
// (the Exif DateTimeOriginal of a JPEG, a HEIF, a PNG, a WebP or a JPEG XL file, else the file's
// modification time), and the shuffle.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/exif_capture_time.h"
#include "imaging/heif_photo.h"
#include "imaging/photo_order.h"
#include "imaging/stored_capture_time.h"
#include "support/heif_jxl_fixtures.h"
#include "support/photo_fixtures.h"

namespace {

TEST(PhotoNameOrder, IsNaturalAndIgnoresCase) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"img2.jpg", "img10.jpg"},
        {"img9.jpg", "img10.jpg"},
        {"IMG_0099.jpg", "img_100.jpg"},
        {"a/photo.jpg", "B/photo.jpg"},
        {"Beach.jpg", "camel.jpg"},
        {"2023/5/x.jpg", "2023/12/a.jpg"},
        {"holiday.jpg", "holiday2.jpg"},
        {"photo 1 of 3.jpg", "photo 1 of 12.jpg"},
        {"x99999999999999999999.jpg", "x100000000000000000000.jpg"},  // beyond any integer
        {"img07.jpg", "img8.jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(naturalPathBefore(c.before, c.after)) << c.before << " < " << c.after;
        EXPECT_FALSE(naturalPathBefore(c.after, c.before)) << c.after << " < " << c.before;
    }
    // Names that are the same but for case or leading zeros still come in one order.
    for (const auto& [a, b] :
         {std::pair{"IMG.jpg", "img.jpg"}, std::pair{"img02.jpg", "img2.jpg"}}) {
        EXPECT_NE(naturalPathBefore(a, b), naturalPathBefore(b, a)) << a << " " << b;
    }
    EXPECT_FALSE(naturalPathBefore("same.jpg", "same.jpg"));
}

TEST(PhotoNameOrder, SortsTheFullPaths) {
    std::vector<std::string> files = {"/p/img10.jpg", "/p/Img1.jpg", "/p/sub/a.jpg", "/p/img2.png",
                                      "/P/z.jpg"};
    orderPhotoFiles(files, PhotoOrder::Name, nullptr);
    EXPECT_EQ(files, (std::vector<std::string>{"/p/Img1.jpg", "/p/img2.png", "/p/img10.jpg",
                                               "/p/sub/a.jpg", "/P/z.jpg"}));
}

TEST(ExifCaptureTime, IsReadFromAJpegsDateTimeOriginalAsLocalTime) {
    JpegOptions taken;
    taken.takenAt = "2019:07:14 09:30:05";
    taken.orientation = 6;  // beside an orientation in IFD0
    const PhotoBytes jpeg = encodePhotoJpeg(
        quarteredPicture(16, 16, {{1, 2, 3, 255}, {1, 2, 3, 255}, {1, 2, 3, 255}, {1, 2, 3, 255}}),
        taken);
    std::int64_t seconds = 0;
    ASSERT_TRUE(jpegCaptureTime(jpeg.data(), jpeg.size(), seconds));
    std::tm expected{};
    expected.tm_year = 2019 - 1900;
    expected.tm_mon = 6;
    expected.tm_mday = 14;
    expected.tm_hour = 9;
    expected.tm_min = 30;
    expected.tm_sec = 5;
    expected.tm_isdst = -1;
    EXPECT_EQ(seconds, std::int64_t(std::mktime(&expected)));

    // None without the tag, with a time a camera that knows none writes, or cut short.
    JpegOptions blank;
    blank.takenAt = "    :  :     :  :  ";
    const Rgba grey{90, 90, 90, 255};
    const RgbaPicture picture = quarteredPicture(16, 16, {grey, grey, grey, grey});
    const PhotoBytes none = encodePhotoJpeg(picture, {});
    const PhotoBytes blanks = encodePhotoJpeg(picture, blank);
    EXPECT_FALSE(jpegCaptureTime(none.data(), none.size(), seconds));
    EXPECT_FALSE(jpegCaptureTime(blanks.data(), blanks.size(), seconds));
    for (std::size_t keep = 0; keep < 80; ++keep) {
        EXPECT_FALSE(jpegCaptureTime(jpeg.data(), keep, seconds)) << keep;
    }
}

class PhotoDateOrder : public testing::Test {
  protected:
    void SetUp() override {
        folder = testing::TempDir() + "photo_order_" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A photograph whose file was last changed at that time, with or without an Exif time.
    std::string write(const std::string& name, std::time_t changed, const char* takenAt) {
        JpegOptions options;
        options.takenAt = takenAt;
        const Rgba grey{90, 90, 90, 255};
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(writeFileBytes(
            path, encodePhotoJpeg(quarteredPicture(16, 16, {grey, grey, grey, grey}), options)));
        const timespec times[2] = {{changed, 0}, {changed, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return path;
    }

    std::string folder;
};

std::time_t localTime(int year, int month, int day) {
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = 12;
    parts.tm_isdst = -1;
    return std::mktime(&parts);
}

TEST_F(PhotoDateOrder, TakesTheExifTimeElseTheFilesTime) {
    // The files' own times run against the Exif ones, so only the Exif times give this order.
    const std::string a = write("a.jpg", localTime(2024, 1, 1), "2012:03:04 10:00:00");
    const std::string b = write("b.jpg", localTime(2023, 1, 1), "2015:06:07 10:00:00");
    const std::string c = write("c.jpg", localTime(2014, 1, 1), nullptr);  // its file's time
    const std::string d = write("d.jpg", localTime(2022, 1, 1), "2018:09:10 10:00:00");
    // Taken at the same moment: by name.
    const std::string e10 = write("e10.jpg", localTime(2020, 1, 1), "2019:01:01 10:00:00");
    const std::string e9 = write("e9.jpg", localTime(2021, 1, 1), "2019:01:01 10:00:00");
    std::vector<std::string> files = {d, e10, c, a, e9, b};
    orderPhotoFiles(files, PhotoOrder::Date, nullptr);
    EXPECT_EQ(files, (std::vector<std::string>{a, c, b, d, e9, e10}));
    EXPECT_EQ(photoTakenTime(c), std::int64_t(localTime(2014, 1, 1)));
    EXPECT_EQ(photoTakenTime(folder + "/missing.jpg"), 0);
}

TEST_F(PhotoDateOrder, ReadsTheFilesTimeOfAnythingButAJpeg) {
    const std::string png = folder + "/late.png";
    ASSERT_TRUE(writeFileBytes(png, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    const timespec times[2] = {{localTime(2001, 2, 3), 0}, {localTime(2001, 2, 3), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, png.c_str(), times, 0), 0);
    const std::string jpeg = write("early.jpg", localTime(2024, 1, 1), "1999:12:31 23:59:59");
    std::vector<std::string> files = {png, jpeg};
    orderPhotoFiles(files, PhotoOrder::Date, nullptr);
    EXPECT_EQ(files, (std::vector<std::string>{jpeg, png}));
}

// A HEIC keeps the camera's Exif block as an item of its own, which libheif's writer puts after
// the picture's data: its DateTimeOriginal orders it among the JPEGs, and one without a block
// takes its file's time.
TEST_F(PhotoDateOrder, TakesAHeifsExifTimeFromWhereverTheFileKeepsIt) {
    auto heic = [&](const std::string& name, std::time_t changed, const char* takenAt) {
        HeifOptions options;
        options.takenAt = takenAt;
        options.exifOrientation = 1;
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(writeFileBytes(path, encodePhotoHeif(gradientPicture(120, 90, 3), options)));
        const timespec times[2] = {{changed, 0}, {changed, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return path;
    };
    const std::string a = heic("a.heic", localTime(2024, 1, 1), "2011:05:06 08:00:00");
    const std::string b = write("b.jpg", localTime(2023, 1, 1), "2013:06:07 10:00:00");
    const std::string c = heic("c.heic", localTime(2016, 1, 1), nullptr);  // its file's time
    const std::string d = heic("d.heic", localTime(2002, 1, 1), "2019:09:10 10:00:00");
    std::vector<std::string> files = {d, c, b, a};
    orderPhotoFiles(files, PhotoOrder::Date, nullptr);
    EXPECT_EQ(files, (std::vector<std::string>{a, b, c, d}));
    std::int64_t seconds = 0;
    ASSERT_TRUE(heifCaptureTime(a.c_str(), seconds));
    std::tm parts{};
    parts.tm_year = 2011 - 1900, parts.tm_mon = 4, parts.tm_mday = 6, parts.tm_hour = 8;
    parts.tm_isdst = -1;
    EXPECT_EQ(seconds, std::int64_t(std::mktime(&parts)));
    EXPECT_FALSE(heifCaptureTime(c.c_str(), seconds));
    EXPECT_FALSE(heifCaptureTime((folder + "/missing.heic").c_str(), seconds));
}

// The same pictures as a PNG, a WebP and a JPEG XL file, each with its Exif block where its
// writer puts it: a PNG's eXIf chunk after the image data, a WebP's EXIF chunk after the picture,
// a JPEG XL file's Exif box after the codestream. Each is ordered by its block's time among the
// JPEGs, whatever its file's time says, and by its file's time without a block.
TEST_F(PhotoDateOrder, TakesTheExifTimeThatPngWebpAndJpegXlFilesKeepInTheirChunksAndBoxes) {
    const RgbaPicture picture = gradientPicture(48, 36, 5);
    auto encode = [&](const std::string& kind, const char* takenAt) {
        if (kind == "png") {
            PngOptions options{PNG_COLOR_TYPE_RGB, 8};
            options.takenAt = takenAt;
            return encodePhotoPng(picture, options);
        }
        if (kind == "webp") {
            WebpOptions options;
            options.takenAt = takenAt;
            return encodePhotoWebp(picture, options);
        }
        JxlOptions options;
        options.takenAt = takenAt;
        return encodePhotoJxl(picture, options);
    };
    auto save = [&](const std::string& name, const PhotoBytes& bytes, std::time_t changed) {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(writeFileBytes(path, bytes));
        const timespec times[2] = {{changed, 0}, {changed, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return path;
    };
    for (const std::string kind : {"png", "webp", "jxl"}) {
        const PhotoBytes dated = encode(kind, "2011:05:06 08:00:00");
        // The block lies past the picture's data, which a walk must step over to reach it.
        const std::string marker = kind == "png" ? "eXIf" : kind == "webp" ? "EXIF" : "Exif";
        const std::string data = kind == "png" ? "IDAT" : kind == "webp" ? "VP8 " : "jxlc";
        const std::string text(dated.begin(), dated.end());
        ASSERT_NE(text.find(marker), std::string::npos) << kind;
        ASSERT_LT(text.find(data), text.find(marker)) << kind;

        const std::string a = save("a." + kind, dated, localTime(2024, 1, 1));
        const std::string b = write("b.jpg", localTime(2023, 1, 1), "2013:06:07 10:00:00");
        const std::string c = save("c." + kind, encode(kind, nullptr), localTime(2016, 1, 1));
        const std::string d =
            save("d." + kind, encode(kind, "2019:09:10 10:00:00"), localTime(2002, 1, 1));
        std::vector<std::string> files = {d, c, b, a};
        orderPhotoFiles(files, PhotoOrder::Date, nullptr);
        EXPECT_EQ(files, (std::vector<std::string>{a, b, c, d})) << kind;
        std::tm parts{};
        parts.tm_year = 2011 - 1900, parts.tm_mon = 4, parts.tm_mday = 6, parts.tm_hour = 8;
        parts.tm_isdst = -1;
        EXPECT_EQ(photoTakenTime(a), std::int64_t(std::mktime(&parts))) << kind;
        EXPECT_EQ(photoTakenTime(c), std::int64_t(localTime(2016, 1, 1))) << kind;
    }
    // A JPEG XL block compressed with Brotli, as cjxl keeps a JPEG's Exif, is unpacked.
    JxlOptions compressed;
    compressed.takenAt = "2011:05:06 08:00:00";
    compressed.compressExif = true;
    const PhotoBytes packed = encodePhotoJxl(picture, compressed);
    ASSERT_NE(std::string(packed.begin(), packed.end()).find("brob"), std::string::npos);
    const std::string e = save("e.jxl", packed, localTime(2017, 1, 1));
    const std::string f =
        save("f.jxl", encode("jxl", "2010:01:01 10:00:00"), localTime(2018, 1, 1));
    std::vector<std::string> files = {e, f};
    orderPhotoFiles(files, PhotoOrder::Date, nullptr);
    EXPECT_EQ(files, (std::vector<std::string>{f, e}));
    std::tm parts{};
    parts.tm_year = 2011 - 1900, parts.tm_mon = 4, parts.tm_mday = 6, parts.tm_hour = 8;
    parts.tm_isdst = -1;
    EXPECT_EQ(photoTakenTime(e), std::int64_t(std::mktime(&parts)));
}

// Bytes in memory read as a file, for the walks over cut and damaged files.
struct HeldFile {
    const PhotoBytes* bytes;
    static std::size_t readAt(void* context, std::uint64_t offset, std::uint8_t* into,
                              std::size_t size) {
        const PhotoBytes& held = *static_cast<HeldFile*>(context)->bytes;
        if (offset >= held.size()) {
            return 0;
        }
        const std::size_t count = std::min<std::size_t>(size, held.size() - std::size_t(offset));
        if (count != 0) {
            std::memcpy(into, held.data() + offset, count);
        }
        return count;
    }
};

bool heldCaptureTime(const PhotoBytes& bytes, std::int64_t& seconds) {
    HeldFile held{&bytes};
    return storedExifCaptureTime(StoredFileReader{&held, HeldFile::readAt}, seconds);
}

// Each file cut anywhere before its block's last byte gives no time, and one whose block or
// whose chunk before it claims more than there is gives none either: nothing is read past the
// end, and no length makes the walk go back or round.
TEST(StoredExifCaptureTime, GivesNoTimeFromACutOrDamagedFile) {
    const RgbaPicture picture = gradientPicture(20, 12, 2);
    PngOptions png{PNG_COLOR_TYPE_RGB, 8};
    png.takenAt = "2011:05:06 08:00:00";
    WebpOptions webp;
    webp.takenAt = png.takenAt;
    JxlOptions jxl;
    jxl.takenAt = png.takenAt;
    JxlOptions packed = jxl;
    packed.compressExif = true;
    const struct {
        const char* kind;
        PhotoBytes bytes;
        const char* marker;  // the block's chunk or box
    } files[] = {{"png", encodePhotoPng(picture, png), "eXIf"},
                 {"webp", encodePhotoWebp(picture, webp), "EXIF"},
                 {"jxl", encodePhotoJxl(picture, jxl), "Exif"},
                 {"compressed jxl", encodePhotoJxl(picture, packed), "brob"}};
    for (const auto& file : files) {
        std::int64_t seconds = 0;
        ASSERT_TRUE(heldCaptureTime(file.bytes, seconds)) << file.kind;
        const std::string text(file.bytes.begin(), file.bytes.end());
        const std::size_t marker = text.rfind(file.marker);
        ASSERT_NE(marker, std::string::npos) << file.kind;
        // The block ends with the time's string and its zero; a compressed one, with the file.
        const std::size_t time = text.find("2011:05:06 08:00:00", marker);
        const std::size_t blockEnd = time != std::string::npos ? time + 20 : text.size();
        for (std::size_t keep = 0; keep < blockEnd; ++keep) {
            const PhotoBytes cut(file.bytes.begin(), file.bytes.begin() + long(keep));
            EXPECT_FALSE(heldCaptureTime(cut, seconds)) << file.kind << " cut at " << keep;
        }
        // The block's length, and the first chunk's or box's, said to be far more than there is.
        const std::string kind = file.kind;
        const std::size_t lengthAt = kind == "webp" ? marker + 4 : marker - 4;
        const std::size_t firstAt = kind == "png" ? 8 : kind == "webp" ? 16 : 12;
        // A block said to be empty holds no time; a JPEG XL box whose size is 0 runs to the
        // file's end, which the block, the last box, does.
        PhotoBytes empty = file.bytes;
        std::fill_n(empty.begin() + long(lengthAt), 4, 0);
        EXPECT_EQ(heldCaptureTime(empty, seconds), kind == "jxl" || kind == "compressed jxl")
            << file.kind << " with an empty block";
        for (const std::size_t at : {lengthAt, firstAt}) {
            for (const std::uint8_t fill : {0x7F, 0xFF}) {
                PhotoBytes damaged = file.bytes;
                for (int i = 0; i < 4; ++i) {
                    damaged[at + std::size_t(i)] = fill;
                }
                EXPECT_FALSE(heldCaptureTime(damaged, seconds))
                    << file.kind << " length at " << at << " filled with " << int(fill);
            }
        }
    }
    // Nothing at all, and a JPEG, which is not this reader's.
    std::int64_t seconds = 0;
    EXPECT_FALSE(heldCaptureTime({}, seconds));
    JpegOptions jpeg;
    jpeg.takenAt = "2011:05:06 08:00:00";
    EXPECT_FALSE(heldCaptureTime(encodePhotoJpeg(picture, jpeg), seconds));
}

int countedDraws = 0;
int countingDraw() {
    return (++countedDraws * 7919) % 32768;
}

TEST(PhotoShuffleOrder, IsTheShuffleOfTheProgramsGenerator) {
    std::vector<std::string> files;
    for (int i = 0; i < 20; ++i) {
        files.push_back("img" + std::to_string(i) + ".jpg");
    }
    std::vector<std::string> shuffled = files;
    countedDraws = 0;
    orderPhotoFiles(shuffled, PhotoOrder::Shuffle, countingDraw);
    EXPECT_GT(countedDraws, 0) << "the generator was not drawn from";
    EXPECT_NE(shuffled, files);
    std::vector<std::string> sorted = shuffled;
    orderPhotoFiles(sorted, PhotoOrder::Name, nullptr);
    std::vector<std::string> natural = files;
    std::sort(natural.begin(), natural.end(), naturalPathBefore);
    EXPECT_EQ(sorted, natural);
}

}  // namespace
