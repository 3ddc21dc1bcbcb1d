// Decoding pictures from blocks the tests offer: what a failure leaves behind, and that no stream,
// however damaged or short, keeps the decoder waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <ostream>
#include <string>
#include <utility>

#include "imaging/picture.h"
#include "imaging/stored_blocks.h"
#include "jpeg_fixtures.h"
#include "support/guarded_block.h"

namespace {

class OfferedBlocks : public testing::Test {
  protected:
    void TearDown() override { withdrawOfferedBlocks(); }
    // The fixture keeps the bytes for as long as the offer stands.
    void offer(const char* name, Bytes bytes) {
        const Bytes& kept = kept_.emplace_back(std::move(bytes));
        ASSERT_TRUE(offerStoredBlock(name, kept.data(), std::uint32_t(kept.size())));
    }

  private:
    std::deque<Bytes> kept_;
};

bool allZero(const Picture& picture) {
    Picture zero{};
    return std::memcmp(&picture, &zero, sizeof picture) == 0;
}

long lineCount(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

using DecodeFromOfferedBlock = OfferedBlocks;

TEST_F(DecodeFromOfferedBlock, NameNotStoredFailsQuietlyLeavingTheRecordZero) {
    Picture picture{};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadPicture(picture, "JPEG_NOWHERE"));
    EXPECT_FALSE(loadPicture(picture, ""));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(allZero(picture));
}

TEST_F(DecodeFromOfferedBlock, EmptyBlockCountsAsNotStored) {
    const std::uint8_t nothing[1] = {0};
    ASSERT_TRUE(offerStoredBlock("JPEG_EMPTY", nothing, 0));
    Picture picture{};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(decodePicture(picture, "JPEG_EMPTY"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(allZero(picture));
}

TEST_F(DecodeFromOfferedBlock, BlockThatIsNotJpegFailsWithOneMessageLine) {
    const std::string text = "These bytes are a note, not a picture.\n";
    offer("JPEG_NOTE", Bytes(text.begin(), text.end()));
    Picture picture{};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(decodePicture(picture, "JPEG_NOTE"));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(lineCount(messages), 1) << messages;
    EXPECT_TRUE(allZero(picture));
    // The program goes on: the next decode works as ever.
    offer("JPEG_SMALL", twoBandJpeg(16, 16, 1, 255, 0));
    EXPECT_TRUE(decodePicture(picture, "JPEG_SMALL"));
    std::free(picture.pixels);
}

TEST_F(DecodeFromOfferedBlock, OfferedBlockIsFoundBeforeTheEmbeddedOneOfTheSameName) {
    offer("JPEG_EYE", twoBandJpeg(24, 8, 3, 200, 100));
    Picture picture{};
    ASSERT_TRUE(decodePicture(picture, "JPEG_EYE"));
    EXPECT_EQ(picture.width, 24u);
    EXPECT_EQ(picture.height, 8u);
    std::free(picture.pixels);
    withdrawOfferedBlocks();
    ASSERT_TRUE(decodePicture(picture, "JPEG_EYE"));
    EXPECT_EQ(picture.width, 512u);
    std::free(picture.pixels);
}

// Rows land top first, each exactly width x components bytes with no gap, whatever the width.
struct RowOrderCase {
    int width;       // pixels; odd widths give rows that are no multiple of four bytes
    int height;      // rows
    int components;  // 1 or 3
};

void PrintTo(const RowOrderCase& c, std::ostream* out) {
    *out << c.width << "x" << c.height << "x" << c.components;
}

class DecodedRows : public OfferedBlocks, public testing::WithParamInterface<RowOrderCase> {};

TEST_P(DecodedRows, FirstRowIsTheTopOfThePicture) {
    const RowOrderCase& c = GetParam();
    offer("JPEG_BANDS", twoBandJpeg(c.width, c.height, c.components, 240, 16));
    Picture picture{};
    ASSERT_TRUE(decodePicture(picture, "JPEG_BANDS"));
    ASSERT_NE(picture.pixels, nullptr);
    EXPECT_EQ(picture.width, std::uint32_t(c.width));
    EXPECT_EQ(picture.height, std::uint32_t(c.height));
    EXPECT_EQ(picture.bitsPerPixel, 8 * c.components);
    EXPECT_EQ(picture.texture, 0u);
    const std::size_t stride = std::size_t(c.width) * std::size_t(c.components);
    const std::uint8_t* last = picture.pixels + (std::size_t(c.height) - 1) * stride;
    for (std::size_t i = 0; i < stride; ++i) {
        EXPECT_NEAR(picture.pixels[i], 240, 12) << "top row, byte " << i;
        EXPECT_NEAR(last[i], 16, 12) << "bottom row, byte " << i;
    }
    std::free(picture.pixels);
}

const RowOrderCase rowOrderCases[] = {
    {16, 16, 1}, {16, 16, 3}, {13, 18, 1}, {7, 10, 3}, {1, 2, 3},
};
INSTANTIATE_TEST_SUITE_P(Shapes, DecodedRows, testing::ValuesIn(rowOrderCases));

// Damaged streams: each must fail promptly, leave no pixels and no texture, and keep the size and
// depth once the header had been read.
struct DamageCase {
    const char* what;
    Bytes (*damage)(Bytes picture);
    bool headerRead;  // whether the failure comes after the picture's size is known
};

void PrintTo(const DamageCase& c, std::ostream* out) {
    *out << c.what;
}

Bytes cutAt(Bytes bytes, long size) {
    bytes.resize(std::size_t(size));
    return bytes;
}

Bytes truncatedInTheRows(Bytes bytes) {
    const long start = scanDataStart(bytes);
    return cutAt(bytes, start + (long(bytes.size()) - start) / 2);
}

Bytes truncatedAfterTheScanHeader(Bytes bytes) {
    return cutAt(bytes, scanDataStart(bytes));
}

Bytes truncatedBeforeTheEndMarker(Bytes bytes) {
    return cutAt(bytes, long(bytes.size()) - 2);
}

Bytes truncatedInTheTables(Bytes bytes) {
    return cutAt(bytes, findSegment(bytes, 0xC4) + 6);
}

// A segment in the middle of the rows whose length runs far past the block's end: the decoder
// skips it when it finishes, and must not step outside the block.
Bytes segmentRunningPastTheEnd(Bytes bytes) {
    const long start = scanDataStart(bytes);
    const Bytes segment = {0xFF, 0xE5, 0xFF, 0xF0, 'n', 'o', 't', 'e'};
    bytes.insert(bytes.begin() + start + (long(bytes.size()) - start) / 2, segment.begin(),
                 segment.end());
    return bytes;
}

// A second frame header inside the rows: a stream no decoder can step over.
Bytes secondFrameInTheRows(Bytes bytes) {
    const long sof = findSegment(bytes, 0xC0);
    const Bytes frame(bytes.begin() + sof,
                      bytes.begin() + sof + 2 + (bytes[sof + 2] << 8 | bytes[sof + 3]));
    const long start = scanDataStart(bytes);
    bytes.insert(bytes.begin() + start + (long(bytes.size()) - start) / 3, frame.begin(),
                 frame.end());
    return bytes;
}

// An application segment in the header claiming more bytes than the block holds.
Bytes headerSegmentRunningPastTheEnd(Bytes bytes) {
    const Bytes segment = {0xFF, 0xE1, 0x7F, 0xFF, 'E', 'x', 'i', 'f'};
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
    return bytes;
}

const DamageCase damageCases[] = {
    {"TruncatedInTheRows", truncatedInTheRows, true},
    {"TruncatedAfterTheScanHeader", truncatedAfterTheScanHeader, true},
    {"TruncatedBeforeTheEndMarker", truncatedBeforeTheEndMarker, true},
    {"TruncatedInTheTables", truncatedInTheTables, false},
    {"SegmentInTheRowsRunningPastTheEnd", segmentRunningPastTheEnd, true},
    {"SecondFrameInTheRows", secondFrameInTheRows, true},
    {"HeaderSegmentRunningPastTheEnd", headerSegmentRunningPastTheEnd, false},
};

class DamagedStream : public OfferedBlocks, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStream, FailsAtOnceKeepingOnlyTheHeaderValues) {
    const DamageCase& c = GetParam();
    // A real picture's size, so that a decoder running on into the rows has work to do.
    const Bytes damaged = c.damage(twoBandJpeg(64, 48, 3, 230, 30));
    // A read past the block's end faults at once instead of meeting whatever follows.
    GuardedBlock block{};
    ASSERT_TRUE(makeGuardedBlock(block, damaged.data(), damaged.size()));
    ASSERT_TRUE(offerStoredBlock("JPEG_DAMAGED", block.data, std::uint32_t(block.size)));

    Picture picture{};
    testing::internal::CaptureStderr();
    const bool loaded = loadPicture(picture, "JPEG_DAMAGED");
    const std::string messages = testing::internal::GetCapturedStderr();
    releaseGuardedBlock(block);

    EXPECT_FALSE(loaded);
    EXPECT_GE(lineCount(messages), 1);
    EXPECT_EQ(picture.pixels, nullptr);
    EXPECT_EQ(picture.texture, 0u);
    EXPECT_EQ(picture.width, c.headerRead ? 64u : 0u);
    EXPECT_EQ(picture.height, c.headerRead ? 48u : 0u);
    EXPECT_EQ(picture.bitsPerPixel, c.headerRead ? 24 : 0);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedStream, testing::ValuesIn(damageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) {
                             return std::string(info.param.what);
                         });

}  // namespace
