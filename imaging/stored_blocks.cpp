#include "imaging/stored_blocks.h"

#include <cstring>

namespace {

constexpr int offeredBlockCapacity = 8;

StoredBlock offeredBlocks[offeredBlockCapacity];  // the first offeredBlockCount are in use
int offeredBlockCount = 0;

const StoredBlock* findIn(const StoredBlock* blocks, std::uint32_t count, const char* name) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (std::strcmp(blocks[i].name, name) == 0) {
            return &blocks[i];
        }
    }
    return nullptr;
}

}  // namespace

bool findStoredBlock(const char* name, const std::uint8_t*& data, std::uint32_t& size) {
    if (name == nullptr) {
        return false;
    }
    const StoredBlock* block = findIn(offeredBlocks, std::uint32_t(offeredBlockCount), name);
    if (block == nullptr) {
        block = findIn(embeddedBlocks, embeddedBlockCount, name);
    }
    if (block == nullptr || block->data == nullptr || block->size == 0) {
        return false;
    }
    data = block->data;
    size = block->size;
    return true;
}

bool offerStoredBlock(const char* name, const std::uint8_t* data, std::uint32_t size) {
    if (offeredBlockCount == offeredBlockCapacity) {
        return false;
    }
    offeredBlocks[offeredBlockCount++] = StoredBlock{name, data, size};
    return true;
}

void withdrawOfferedBlocks() {
    offeredBlockCount = 0;
}
