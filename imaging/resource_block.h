// The located bytes of one stored picture, for the length of one decode.
#pragma once

#include <cstdint>

struct ResourceBlock {
    const std::uint8_t* data;  // first byte; belongs to the program, never freed
    std::uint32_t size;        // bytes
};
