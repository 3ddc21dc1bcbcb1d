// How much of the view's size the kaleidoscope is drawn at. A software renderer fills every pixel
// on the processor, so a big view is drawn smaller and stretched over the view; a GPU draws every
// view at its full size.
#pragma once

constexpr float smallestRenderScale = 0.25f;  // that the user may ask for
// The automatic choice goes a little lower, so that a 3840 x 2160 view is drawn at the same
// pixel count as every other big view; a drawn pixel still covers no more than 5 x 5 of the view.
constexpr float smallestAutomaticRenderScale = 0.2f;
// A software renderer draws a view of more pixels than this reduced ...
constexpr double softwareViewBudget = 1000000.0;
// ... to this many. Stretching the frame over the view is bound by the memory it writes, not by
// arithmetic, and gains little from more threads, so the reduced frame is kept small enough for
// the processor time the big views are allowed (figures in bench/README.md).
constexpr double softwareReducedPixels = 350000.0;

// What the wedge drawn once costs, in drawn pixels of the one pass: the wedge of the widest
// symmetry (a glide's frames draw it too) out to the view's corners, and each pixel of the view
// copied from it at this share of a drawn pixel (on llvmpipe 6.0 ns against 19.4 ns a drawn
// pixel on one thread at 1920 x 1080, bench/README.md).
constexpr double wedgeCopyCostPerPixel = 0.31;

// GL_RENDERER of Mesa's software rasterizers names them.
bool isSoftwareRenderer(const char* renderer);

// requested: 0 for the automatic choice, otherwise 0.25 to 1 as the user gave it. Automatic: 1,
// unless a software renderer would draw more than the view budget, then the scale that brings
// the pixels down to the reduced count, never below 0.2. The wedge drawn once changes nothing
// here: above the view budget, drawn whole, it costs more than the reduced frame (at 1920 x 1080
// 18.1 against 12.5 ms on one thread, bench/README.md), and below it the view is drawn whole
// anyway, the wedge once wherever that is cheaper.
float chooseRenderScale(float requested, bool softwareRenderer, int viewWidth, int viewHeight);
// The cost of a frame of the view, in drawn pixels: the wedge drawn once and copied over the whole
// view, or the one pass at the scale.
double wedgeOnceCost(int viewWidth, int viewHeight);
double onePassCost(int viewWidth, int viewHeight, float scale);

// The drawn size for one side of the view: at least a pixel.
int scaledSide(int side, float scale);
