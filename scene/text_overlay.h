// Text laid over the view for a few seconds (the names of the photographs shown, and the keys):
// one texture of the text's coverage, drawn white on a dark box at the view's bottom left after
// the frame, in the view's own pixels. A snapshot redraws the frame alone, so it never holds it.
#pragma once

#include <cstdint>

struct TextImage;

struct TextOverlay {
    std::uint32_t texture;  // GL texture name, a power of two on each side; 0 while none
    int width;              // the text's pixels in it
    int height;
    int textureWidth;  // the texture's sides
    int textureHeight;
};

// Makes the texture from the image in the current context; false when GL refuses it.
bool makeTextOverlay(TextOverlay& overlay, const TextImage& image);
// Draws it over the view, leaving the GL state as it found it.
void drawTextOverlay(const TextOverlay& overlay, int viewWidth, int viewHeight);
void releaseTextOverlay(TextOverlay& overlay);
