// The small program that stretches the reduced frame over the view. On Mesa's llvmpipe a program
// that only reads one texture at an interpolated coordinate, drawn over a framebuffer without a
// depth buffer from a texture of 8-bit BGRA texels, runs on the driver's 8-bit path, much
// cheaper than its general one (bench/README.md); the fixed-function texture stage never does.
#pragma once

// The linked program, or 0 where the GL has no GLSL (then the fixed-function stage stretches).
unsigned buildStretchProgram();

// Gives the bound texture's image that size, uninitialised, filtered linearly and clamped at its
// edges, as the program reads it. Unsized with BGRA bytes: Mesa then keeps the texels in BGRA
// order, the only 8-bit order llvmpipe's fast path reads; GL_RGBA8 would store them as RGBA.
void allocateStretchedTexture(int width, int height);
