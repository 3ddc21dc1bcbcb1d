// libFuzzer target over the decode path: arbitrary bytes, offered as a stored block, decoded into
// a Picture. Besides the sanitizers' findings (leaks included) it checks what a decode leaves in
// the record. Coverage guides it through the program's own code only: libjpeg is the system's.
#include <cstdint>
#include <cstdlib>

#include "imaging/picture.h"
#include "imaging/stored_blocks.h"
#include "support/guarded_block.h"

namespace {

// Pictures the size of which would take the decoder far beyond what a test of its handling
// needs: libFuzzer's memory and time limits would report them, not a fault. Every frame header
// anywhere in the bytes counts, since the decoder skips garbage looking for markers.
constexpr std::uint64_t sampleLimit = std::uint64_t(4) << 20;

bool declaresHugePicture(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at + 10 <= size; ++at) {
        const std::uint8_t code = data[at + 1];
        const bool frame = data[at] == 0xFF && code >= 0xC0 && code <= 0xCF && code != 0xC4 &&
                           code != 0xC8 && code != 0xCC;
        if (!frame) {
            continue;
        }
        const std::uint64_t height = std::uint64_t(data[at + 5]) << 8 | data[at + 6];
        const std::uint64_t width = std::uint64_t(data[at + 7]) << 8 | data[at + 8];
        const std::uint64_t components = data[at + 9];
        if (width * height * (components == 0 ? 1 : components) > sampleLimit) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > UINT32_MAX || declaresHugePicture(data, size)) {
        return 0;
    }
    // libjpeg is not instrumented, so the block ends at a guard page: a read past its end by
    // anyone faults at once.
    GuardedBlock block{};
    if (!makeGuardedBlock(block, data, size) ||
        !offerStoredBlock("JPEG_FUZZ", block.data, std::uint32_t(block.size))) {
        std::abort();
    }
    Picture picture{};
    const bool decoded = decodePicture(picture, "JPEG_FUZZ");
    withdrawOfferedBlocks();
    releaseGuardedBlock(block);
    if (picture.texture != 0 || decoded != (picture.pixels != nullptr)) {
        std::abort();
    }
    if (decoded) {
        const bool sound = picture.width > 0 && picture.height > 0 && picture.bitsPerPixel > 0 &&
                           picture.bitsPerPixel % 8 == 0;
        // Touch the last byte: the buffer must hold every row.
        const std::size_t bytes =
            std::size_t(picture.bitsPerPixel / 8) * picture.width * picture.height;
        volatile std::uint8_t last = picture.pixels[bytes - 1];
        (void)last;
        std::free(picture.pixels);
        if (!sound) {
            std::abort();
        }
    }
    return 0;
}
