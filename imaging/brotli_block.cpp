#include "imaging/brotli_block.h"

#include <brotli/decode.h>

bool inflateBrotliBlock(const std::uint8_t* data, std::size_t size, std::size_t limit,
                        std::vector<std::uint8_t>& block) {
    BrotliDecoderState* decoder = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (decoder == nullptr) {
        return false;
    }
    // One byte of room past the limit tells a block that is too large from one that fits.
    block.resize(limit + 1);
    std::size_t inLeft = size;
    const std::uint8_t* in = data;
    std::size_t outLeft = block.size();
    std::uint8_t* out = block.data();
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder, &inLeft, &in, &outLeft, &out, nullptr);
    BrotliDecoderDestroyInstance(decoder);
    block.resize(block.size() - outLeft);
    return result == BROTLI_DECODER_RESULT_SUCCESS && block.size() <= limit;
}
