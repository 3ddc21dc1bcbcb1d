// The small program that stretches the reduced frame over the view. On Mesa's llvmpipe a program
// that only reads one texture at an interpolated coordinate, drawn over a framebuffer without a
// depth buffer from a texture of 8-bit BGRA texels, runs on the driver's 8-bit path, much
// cheaper than its general one (bench/README.md); the fixed-function texture stage never does.
#pragma once

// The linked program, or 0 where the GL has no GLSL (then the fixed-function stage stretches).
unsigned buildStretchProgram();
