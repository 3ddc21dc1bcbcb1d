// The memory source on its own: where a skip leaves the decoder, and that asking past the block's
// end raises the library's premature-end error instead of handing back nothing.
#include <gtest/gtest.h>

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <ostream>

#include "imaging/decode_error_trap.h"
#include "imaging/memory_source.h"

namespace {

constexpr std::uint32_t blockSize = 16;
const std::uint8_t blockBytes[blockSize] = {};

struct Outcome {
    bool trapped;           // the library's error routine jumped back
    int messageCode;        // the error it raised; 0 when none
    std::size_t position;   // bytes consumed when the call returned or failed
    std::size_t remaining;  // bytes the source still offered
};

// Calls skip_input_data once from a fresh decompressor. A plain C-style frame: it may be left by
// longjmp, so it holds nothing with a destructor.
Outcome skipOnce(long count) {
    jpeg_decompress_struct decompressor{};
    DecodeErrorTrap trap;
    prepareDecodeErrorTrap(trap, decompressor);
    trap.manager.output_message = [](j_common_ptr) {};  // keep the test's output clean
    const ResourceBlock block{blockBytes, blockSize};
    Outcome outcome{false, 0, 0, 0};
    if (setjmp(trap.trapPoint) != 0) {
        outcome.trapped = true;
    } else {
        jpeg_create_decompress(&decompressor);
        installMemorySource(&decompressor, block);
        (*decompressor.src->skip_input_data)(&decompressor, count);
    }
    outcome.messageCode = trap.manager.msg_code;
    outcome.position = std::size_t(decompressor.src->next_input_byte - blockBytes);
    outcome.remaining = decompressor.src->bytes_in_buffer;
    jpeg_destroy_decompress(&decompressor);
    return outcome;
}

struct SkipCase {
    const char* what;
    long count;            // bytes asked to skip
    bool fails;            // whether the source raises the premature-end error
    std::size_t position;  // where the source is left, within the block
};

void PrintTo(const SkipCase& c, std::ostream* out) {
    *out << c.what;
}

const SkipCase skipCases[] = {
    {"Nothing", 0, false, 0},
    {"Negative", -5, false, 0},
    {"Some", 5, false, 5},
    {"AllThatRemains", long(blockSize), false, blockSize},
    {"OneTooMany", long(blockSize) + 1, true, blockSize},
    {"AsFarAsCanBeAsked", LONG_MAX, true, blockSize},
};

class MemorySourceSkip : public testing::TestWithParam<SkipCase> {};

TEST_P(MemorySourceSkip, StaysWithinTheBlock) {
    const SkipCase& c = GetParam();
    const Outcome outcome = skipOnce(c.count);
    EXPECT_EQ(outcome.trapped, c.fails);
    EXPECT_EQ(outcome.messageCode, c.fails ? int(JERR_INPUT_EOF) : 0);
    EXPECT_EQ(outcome.position, c.position);
    EXPECT_EQ(outcome.position + outcome.remaining, blockSize);
}

INSTANTIATE_TEST_SUITE_P(Counts, MemorySourceSkip, testing::ValuesIn(skipCases),
                         [](const testing::TestParamInfo<SkipCase>& info) {
                             return std::string(info.param.what);
                         });

TEST(MemorySource, SecondInstallReusesTheSourceOverTheNewBlock) {
    jpeg_decompress_struct decompressor{};
    jpeg_error_mgr errors;
    decompressor.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decompressor);
    const std::uint8_t other[4] = {1, 2, 3, 4};
    const ResourceBlock first{blockBytes, blockSize};
    const ResourceBlock second{other, sizeof other};
    installMemorySource(&decompressor, first);
    (*decompressor.src->skip_input_data)(&decompressor, 3);
    jpeg_source_mgr* source = decompressor.src;
    installMemorySource(&decompressor, second);
    EXPECT_EQ(decompressor.src, source);
    EXPECT_EQ(decompressor.src->next_input_byte, other);
    EXPECT_EQ(decompressor.src->bytes_in_buffer, sizeof other);
    EXPECT_EQ(decompressor.src->resync_to_restart, &jpeg_resync_to_restart);
    jpeg_destroy_decompress(&decompressor);
}

}  // namespace
