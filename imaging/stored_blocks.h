// The named read-only data blocks stored in the program: the four pictures, embedded by the
// build. Tests may offer blocks of their own under other names, found through the same lookup.
#pragma once

#include <cstdint>

struct StoredBlock {
    const char* name;          // upper case, prefixed by the format: "JPEG_EYE"
    const std::uint8_t* data;  // first byte
    std::uint32_t size;        // bytes
};

// The blocks embedded by the build, generated from assets/.
extern const StoredBlock embeddedBlocks[];
extern const std::uint32_t embeddedBlockCount;

// Answers a name with the block's address and size. False, leaving both untouched, when no block
// of that name is stored or the block is empty.
bool findStoredBlock(const char* name, const std::uint8_t*& data, std::uint32_t& size);

// Test seam: offered blocks are found before the embedded ones, so a test can also stand in for
// a stored picture. The bytes must outlive the offer. False when the few places are taken. The
// offers, offeredBlocks and offeredBlockCount in stored_blocks.cpp, are process-wide until
// withdrawn.
bool offerStoredBlock(const char* name, const std::uint8_t* data, std::uint32_t size);
void withdrawOfferedBlocks();
