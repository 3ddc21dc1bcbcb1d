// Decoding a stored picture with libjpeg, straight from memory. The decoding frame can be left by
// longjmp from the library's error routine, so it holds nothing that needs a destructor: plain C
// records and pointers, released by hand.
#include "imaging/picture.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "imaging/decode_error_trap.h"
#include "imaging/memory_source.h"
#include "imaging/picture_prefetch.h"
#include "imaging/picture_texture.h"
#include "imaging/resource_block.h"
#include "imaging/stored_blocks.h"

namespace {

// Everything a decode made, released in the reverse order of making.
bool abandonDecode(jpeg_decompress_struct& decompressor, ResourceBlock* block, Picture& picture) {
    jpeg_destroy_decompress(&decompressor);
    delete block;
    std::free(picture.pixels);
    picture.pixels = nullptr;
    return false;
}

}  // namespace

bool decodePicture(Picture& picture, const char* name) {
    jpeg_decompress_struct decompressor;
    std::memset(&decompressor, 0, sizeof decompressor);
    DecodeErrorTrap trap;
    // Changed after the trap point is set and read after a jump back to it.
    ResourceBlock* volatile block = nullptr;

    prepareDecodeErrorTrap(trap, decompressor);
    if (setjmp(trap.trapPoint) != 0) {
        return abandonDecode(decompressor, block, picture);
    }
    jpeg_create_decompress(&decompressor);

    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    if (!findStoredBlock(name, data, size)) {
        jpeg_destroy_decompress(&decompressor);
        return false;
    }
    block = new (std::nothrow) ResourceBlock{data, size};
    if (block == nullptr) {
        jpeg_destroy_decompress(&decompressor);
        return false;
    }
    installMemorySource(&decompressor, *block);

    // Data without an image makes the library raise an error, so the result needs no look.
    jpeg_read_header(&decompressor, TRUE);
    jpeg_start_decompress(&decompressor);
    picture.width = decompressor.output_width;
    picture.height = decompressor.output_height;
    picture.bitsPerPixel = 8 * decompressor.output_components;

    const std::size_t stride =
        std::size_t(decompressor.output_components) * std::size_t(decompressor.output_width);
    picture.pixels = static_cast<std::uint8_t*>(std::calloc(stride * picture.height, 1));
    if (picture.pixels == nullptr) {
        return abandonDecode(decompressor, block, picture);
    }
    JSAMPARRAY row = (*decompressor.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&decompressor), JPOOL_IMAGE, JDIMENSION(stride), 1);

    // The memory source never suspends, so every call yields one row, in order from the top.
    std::size_t rowsCopied = 0;
    while (decompressor.output_scanline < decompressor.output_height) {
        jpeg_read_scanlines(&decompressor, row, 1);
        std::memcpy(picture.pixels + rowsCopied * stride, row[0], stride);
        ++rowsCopied;
    }
    jpeg_finish_decompress(&decompressor);
    jpeg_destroy_decompress(&decompressor);
    delete block;
    return true;
}

bool loadPicture(Picture& picture, const char* name) {
    if (!takeDecodedPicture(picture, name) && !decodePicture(picture, name)) {
        return false;
    }
    return uploadPictureTexture(picture);
}
