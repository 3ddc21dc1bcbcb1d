// Where the copies of the wedge drawn once go: the box of view pixels that holds the wedge, and one
// textured triangle per copy, turned or mirrored, laid around the view's centre in the order the
// frame draws its copies. Pure arithmetic: no GL call.
#pragma once

#include "scene/symmetry.h"

// View pixels the wedge is drawn beyond its clip planes and its box beyond the view's circle: the
// copy's linear filter reads one texel past the edge it samples.
constexpr int wedgeMarginPixels = 2;
// The widest wedge any frame draws (10 copies, the table's first, and every glide lies between
// entries of the table), for the texture that must hold the box of every frame.
constexpr float widestWedgeDegrees = 36.0f;
// Two copies for each pair the frame draws, with 22 copies at the most (16.4 degrees), and in a
// glide one pair more than the count of a held symmetry, and the gap left short of the circle.
constexpr int wedgeCopyLimit = 26;

// A rectangle of view pixels, at whole-pixel offsets from the view's lower left corner; it may
// reach past the view, since the turned copies show parts of the wedge that lie outside it.
struct WedgeBox {
    int left;    // pixels right of the view's left edge; may be negative
    int bottom;  // pixels above the view's bottom edge; may be negative
    int width;   // pixels
    int height;  // pixels
};

// The box that holds the wedge of that angle (degrees), the first edge straight down from the
// view's centre, out to the view's corners and wedgeMarginPixels beyond, with the margin around the
// apex.
WedgeBox wedgeBox(int viewWidth, int viewHeight, float wedgeAngle);
// The texture's size that holds the box of every angle up to widestWedgeDegrees at that view.
void wedgeTextureSize(int viewWidth, int viewHeight, int& width, int& height);

// One copy: the view's centre and two points on its edges beyond the view's corners, in clip
// coordinates, and where each lies in the wedge's texture.
struct CopyTriangle {
    float position[3][2];  // clip coordinates (x, y), the centre first
    float texel[3][2];     // texture coordinates (s, t) of the same corners
};

struct WedgeCopies {
    int count;                            // triangles in copies
    CopyTriangle copies[wedgeCopyLimit];  // in the frame's order: direct, then its mirror
    bool fallsShort;                      // a glide's copies leave a gap before the circle
    CopyTriangle gap;                     // from the last copy's edge to the first's
};

// Whether copies that end beyondCircleDegrees past the full circle (negative: short of it) leave
// a gap there once their two outer edges are turned outwards by wedgeOpening each.
bool wedgeCopiesFallShort(double beyondCircleDegrees);

// Lays the copies of the symmetry's wedge out over the view, their texture coordinates into a
// texture of that size whose lower left texel is the box's lower left pixel. Neighbouring
// copies share bit-identical corners; where the copies go round the whole circle the last edge
// takes the first edge's corner itself, so that no pixel falls between them; elsewhere the two
// outer edges are turned outwards by wedgeOpening, as the frame's clip planes are, and the gap
// between them, when there is one, shares their corners.
void layOutWedgeCopies(WedgeCopies& copies, const Symmetry& symmetry, int viewWidth, int viewHeight,
                       const WedgeBox& box, int textureWidth, int textureHeight);
