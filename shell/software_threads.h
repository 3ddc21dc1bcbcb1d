// How many threads Mesa's software renderer draws with. All of llvmpipe's threads cost more
// processor time a frame than few do, so where the user has not set LP_NUM_THREADS the run takes
// the fewest that keep 60 frames a second at its window's size. llvmpipe reads the variable when
// the GL library starts, so it is set before that, once for the run.
#pragma once

// Pixels that one thread fills in a paced frame with room to spare: a 632 x 576 window is one
// thread's, a 1024 x 768 screen two threads'.
constexpr double pixelsPerSoftwareThread = 450000.0;
// What stretching a reduced frame costs for each pixel of the view, in pixels drawn: the stretch
// writes every pixel of the view and shortens much less than drawing does on more threads
// (figures in bench/README.md).
constexpr double stretchCostPerPixel = 0.25;

// The threads for a view of that size drawn at the render scale the run would choose there on
// a software renderer (renderScaleRequest as RunOptions::renderScale), at most cores, at least 1.
// wedgeOnce as RunOptions::wedgeOnce: a view drawn whole then costs what the scene's choice
// between the wedge drawn once and the one pass costs, less than half as many pixels below a
// megapixel, so a 1024 x 768 screen is one thread's too.
int softwareRendererThreads(int viewWidth, int viewHeight, float renderScaleRequest, bool wedgeOnce,
                            int cores);

// Sets LP_NUM_THREADS for that view unless the environment already has it; true when it was set.
bool chooseSoftwareRendererThreads(int viewWidth, int viewHeight, float renderScaleRequest,
                                   bool wedgeOnce);
