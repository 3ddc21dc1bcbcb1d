// The texture of a photograph: a photograph does not tile, and the endless zoom shows its
// texture repeated hundreds of times, so the texture holds the upright square in its middle
// with mirror images of it around, every edge meeting its own reflection and the texture's
// left edge continuing its right one. Its mipmap levels are made here too, off the drawing
// thread, so that making the texture in a frame is only the upload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PhotoSquare;

constexpr std::size_t photoNameSize = 256;  // bytes of a photograph's name, its end included

struct PhotoTexels {
    std::vector<std::uint8_t> bytes;  // every mipmap level, RGB, rows top first, largest first
    std::uint32_t side;               // of level 0: a power of two, twice the square's side
    char name[photoNameSize];         // the file's name without its folder, cut to fit
};

// The texture side for a GL implementation: the largest power of two within 1024 and its
// largest texture, at least 2.
std::uint32_t photoTextureSide(int maxTextureSize);

// Bytes of all mipmap levels of an RGB texture of that side.
std::size_t photoTexelBytes(std::uint32_t side);

// Fills the texels from a square of half their side. False when the memory cannot be had.
bool makeMirroredTexels(const PhotoSquare& square, PhotoTexels& texels);

// The first byte of a mipmap level, 0 being the full size; sets its side.
const std::uint8_t* texelLevel(const PhotoTexels& texels, int level, std::uint32_t& levelSide);
