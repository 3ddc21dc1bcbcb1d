// Draws single frames of a real scene without a window: a new scene in the current offscreen
// context, its clock set by hand, one chosen symmetry, one frame, read back.
#pragma once

#include <cstdint>
#include <vector>

class PhotoSupply;

struct FrameShot {
    int width;          // view, pixels
    int height;         // view, pixels
    float time;         // scene time of the frame, seconds; the scene and its effect start at 0
    int symmetryIndex;  // entry of the symmetry table, 0 to 6
    bool mirrors;       // ask for the mirrored copies, as the program always does
    PhotoSupply* photos = nullptr;  // the user's photographs, started; null: the built-in pictures
};

// Draws shot's frame into the current GL context (at least shot's size) and returns it top row
// first, 3 bytes per pixel. The scene is advanced to the shot's time as if it had run from 0 at
// 62.5 frames per second, without drawing. The scene clock is left on the manual counter, with the
// symmetry change and the last automatic change cleared, so every shot starts from the same state.
// The scene's textures are deleted with it, so that many shots can share one context.
void renderFrame(const FrameShot& shot, std::vector<std::uint8_t>& rgb);
