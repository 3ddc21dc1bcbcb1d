// A libjpeg source manager that reads one stored block straight from memory.
#pragma once

#include "imaging/jpeg_library.h"
#include "imaging/resource_block.h"

struct MemorySource {
    jpeg_source_mgr manager;     // the library's view; first, so the library's pointer is ours
    const ResourceBlock* block;  // the bytes read; owned by the caller of the decode
};

// Gives a created decompressor a MemorySource over the block, made in its permanent pool the
// first time. The whole block is in the buffer from the start; asking for more than it holds,
// by reading or by skipping, raises the library's premature-end error.
void installMemorySource(j_decompress_ptr decompressor, const ResourceBlock& block);
