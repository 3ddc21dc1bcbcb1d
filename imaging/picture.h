// One decoded picture and its texture, loaded from the pictures stored in the program.
#pragma once

#include <cstdint>

struct Picture {
    std::uint8_t* pixels;   // rows top first, width * components bytes each; only until uploaded
    int bitsPerPixel;       // 24 for colour, 8 for greyscale
    std::uint32_t width;    // pixels per row
    std::uint32_t height;   // rows
    std::uint32_t texture;  // GL texture name; 0 while there is none
};

// Decodes the stored picture of that name into the record and makes its mipmapped texture in the
// current GL context. False on any failure; the record is then left without pixels or texture.
bool loadPicture(Picture& picture, const char* name);
// The decoding half of loadPicture, which needs no GL context: finds the stored block and decodes
// it into pixels, recording the size and depth. False on any failure, with no pixels left; the
// size and depth stay recorded if the failure came after the header.
bool decodePicture(Picture& picture, const char* name);
