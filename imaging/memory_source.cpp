#include "imaging/memory_source.h"

namespace {

void initSource(j_decompress_ptr) {}

// The whole block was in the buffer from the start, so a request for more means the data ended
// early. Failing here, rather than handing back no bytes, keeps the decoder from asking forever.
boolean fillInputBuffer(j_decompress_ptr decompressor) {
    ERREXIT(decompressor, JERR_INPUT_EOF);
    return FALSE;  // not reached: the error routine does not return
}

void skipInputData(j_decompress_ptr decompressor, long count) {
    if (count <= 0) {
        return;
    }
    jpeg_source_mgr* source = decompressor->src;
    if (static_cast<unsigned long>(count) > source->bytes_in_buffer) {
        // Never step past the block's end, even for a moment.
        source->next_input_byte += source->bytes_in_buffer;
        source->bytes_in_buffer = 0;
        fillInputBuffer(decompressor);
        return;
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void termSource(j_decompress_ptr) {}

}  // namespace

void installMemorySource(j_decompress_ptr decompressor, const ResourceBlock& block) {
    if (decompressor->src == nullptr) {
        void* place = (*decompressor->mem->alloc_small)(
            reinterpret_cast<j_common_ptr>(decompressor), JPOOL_PERMANENT, sizeof(MemorySource));
        decompressor->src = static_cast<jpeg_source_mgr*>(place);
    }
    MemorySource* source = reinterpret_cast<MemorySource*>(decompressor->src);
    source->manager.init_source = initSource;
    source->manager.fill_input_buffer = fillInputBuffer;
    source->manager.skip_input_data = skipInputData;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = termSource;
    source->block = &block;
    source->manager.next_input_byte = block.data;
    source->manager.bytes_in_buffer = block.size;
}
