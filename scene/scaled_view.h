// Drawing the frame at a reduced size: the kaleidoscope goes into a texture, through a framebuffer
// object where the GL has them (3.0) or into the lower left corner of the back buffer and copied
// from there, and is stretched over the whole view with linear filtering, so that the view on the
// screen, and a snapshot of it, have the view's full size.
#pragma once

struct ScaledView {
    unsigned texture;         // GL texture of the reduced frame; 0 until the first reduced frame
    int textureWidth;         // texels; the drawn width, or the power of two above it on an old GL
    int textureHeight;        // texels
    int drawnWidth;           // pixels of the reduced frame
    int drawnHeight;          // pixels
    bool powersOfTwo;         // the GL takes only textures with sides of powers of two (before 2.0)
    unsigned program;         // GLSL program of the stretch; 0: the fixed-function texture stage
    bool withoutProgram;      // stretch through the fixed-function stage even where the program is
    unsigned framebuffer;     // framebuffer object drawing into the texture; 0: drawn and copied
    bool withoutFramebuffer;  // draw into the back buffer and copy even where framebuffers are
};

// Sends drawing and clearing to the texture, or confines them to the corner, of that size.
void beginScaledFrame(ScaledView& view, int drawnWidth, int drawnHeight);
// Stretches the corner over the view of that size, leaving the GL state as it found it, with the
// viewport on the whole view.
void finishScaledFrame(ScaledView& view, int viewWidth, int viewHeight);
// The quad over the whole viewport, given in clip coordinates (so under identity matrices), its
// texture coordinates running from (0, 0) to (right, top).
void drawViewQuad(float right, float top);
// Deletes the texture and the framebuffer; the view's GL context must be current.
void releaseScaledView(ScaledView& view);
