// A block a writer compressed with Brotli, as a JPEG XL file may keep its Exif block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The block inflated into `block`; false when the data is damaged, cut short or would inflate
// to more than `limit` bytes.
bool inflateBrotliBlock(const std::uint8_t* data, std::size_t size, std::size_t limit,
                        std::vector<std::uint8_t>& block);
