// libFuzzer target over the path a user's photograph takes: arbitrary bytes, JPEG, PNG, WebP, HEIC,
// AVIF or JPEG XL by their first bytes, their Exif capture time looked for as --order date does,
// decoded into the centred square, shrunk or enlarged, turned
// by any Exif orientation and mirrored into texels with their mipmap levels. Besides the
// sanitizers' findings (leaks included) it checks what a decode leaves. libjpeg, libpng, libwebp,
// libheif (with its HEVC and AV1 decoders) and libjxl are the system's, not instrumented, so the
// bytes end at a guard page: a read past their end faults at once.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "imaging/mirrored_texels.h"
#include "imaging/photo_square.h"
#include "imaging/stored_capture_time.h"
#include "support/guarded_block.h"

namespace {

// Far below the program's own limit: larger pictures only spend the fuzzer's time and memory
// on the same code.
constexpr std::uint64_t fuzzPixelLimit = std::uint64_t(4) << 20;
constexpr std::uint32_t fuzzSide = 32;

std::size_t readBlockAt(void* context, std::uint64_t offset, std::uint8_t* into, std::size_t size) {
    const GuardedBlock& block = *static_cast<const GuardedBlock*>(context);
    if (offset >= block.size) {
        return 0;
    }
    const std::size_t count = size < block.size - offset ? size : std::size_t(block.size - offset);
    if (count != 0) {
        std::memcpy(into, block.data + offset, count);
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    GuardedBlock block{};
    if (!makeGuardedBlock(block, data, size)) {
        std::abort();
    }
    std::int64_t taken = 0;
    storedExifCaptureTime(StoredFileReader{&block, readBlockAt}, taken);
    PhotoSquare square{};
    std::string reason;
    const bool decoded = decodePhotoSquare(block.data, block.size, fuzzSide, square, reason,
                                           fuzzPixelLimit) == PhotoOutcome::Made;
    releaseGuardedBlock(block);
    if (decoded != reason.empty()) {
        std::abort();  // a failure always says why, a success never does
    }
    if (!decoded) {
        return 0;
    }
    if (square.side != fuzzSide || square.pixels.size() != std::size_t(fuzzSide) * fuzzSide * 3) {
        std::abort();
    }
    PhotoTexels texels{};
    if (!makeMirroredTexels(square, texels) || texels.side != 2 * fuzzSide ||
        texels.bytes.size() != photoTexelBytes(texels.side)) {
        std::abort();
    }
    return 0;
}
