// The wedge drawn once: only one wedge of the view is unique, every other copy being that wedge
// turned or mirrored. Where the GL has framebuffer objects and GLSL, the effect draws the wedge
// once into a texture, over only the box of view pixels that holds it, one texel to a view pixel;
// then one textured triangle per copy fills the view, through the stretch program. The frame of
// every copy stays the program's own and the reference this one is measured against.
#pragma once

#include "scene/effect.h"
#include "scene/symmetry.h"
#include "scene/wedge_copies.h"

struct WedgeTexture {
    unsigned texture;      // GL texture of the wedge; 0 until the first frame that draws it once
    unsigned framebuffer;  // framebuffer object drawing into the texture
    unsigned program;      // the stretch program, which draws the copies
    int textureWidth;      // texels: the box of the widest wedge at the view's size
    int textureHeight;     // texels
    int viewWidth;         // pixels of the view the texture was made for
    int viewHeight;        // pixels
    bool unavailable;      // the GL lacks framebuffer objects or GLSL, or refused the texture
    bool chosen;           // draw the wedge once where the GL can; off unless asked for, since
                           // its turned copies are softer than the frame's (bench/README.md)
    WedgeBox box;          // this frame's box of the wedge
    WedgeCopies copies;    // this frame's triangles
};

// Whether the GL of the current context has framebuffer objects and GLSL, the one pass's condition.
bool canDrawWedgeOnce();

// Readies the texture for a view of that size, made anew only when the size has changed; false
// where the frame must draw every copy itself (not chosen, or the GL cannot).
bool prepareWedgeTexture(WedgeTexture& wedge, int viewWidth, int viewHeight);

// Draws the frame of the mirrored kaleidoscope: the effect's wedge of the symmetry once into the
// texture, widened by wedgeMarginPixels beyond its clip planes, then its copies over the whole
// view, which needs no clear before. The camera must be on the modelview matrix, as the frame
// sets it; the projection, viewport and framebuffer are left as the scene had them.
void drawWedgeOnce(WedgeTexture& wedge, Effect& effect, const Symmetry& symmetry);

// Fills the view with the copies of the wedge the last frame drew (drawWedgeOnce's second half).
void drawWedgeCopies(const WedgeTexture& wedge);

// Deletes the texture, the framebuffer and the program; the view's GL context must be current.
void releaseWedgeTexture(WedgeTexture& wedge);
