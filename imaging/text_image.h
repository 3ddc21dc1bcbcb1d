// Lines of text as an alpha picture, for what the program says over the kaleidoscope: drawn with
// FreeType from a font Debian ships (fonts-dejavu-core), made when asked, never in a frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TextImage {
    int width = 0;                    // pixels
    int height = 0;                   // rows, top first
    std::vector<std::uint8_t> alpha;  // coverage per pixel, 0 to 255
};

// The font drawn with: the first of the usual places that holds one; empty when none does.
std::string textFontPath();

// The lines, UTF-8, left aligned at pixelSize pixels to the em, with a margin all round. False
// when no font can be read, leaving the image empty.
bool renderTextLines(const std::vector<std::string>& lines, int pixelSize, TextImage& image);
