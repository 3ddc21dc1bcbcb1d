// The program's one run: the set-up that every surface shares, then one frame loop over whichever
// surface the run draws on (shell/surface.h), made again while the surface asks for another.
#pragma once

#include <cstdint>

struct Application;
struct RunOptions;
struct Scene;
struct FramePacer;
class Surface;

// Stands for the running program's instance handle, which nothing needs here: the stored pictures
// are linked into the program and found by name (imaging/stored_blocks.h). Null for the whole run.
extern void* programInstance;

// Starts the video system for the run, with the class name: the platform's hints and error
// policy, SDL, the software renderer's threads for the surface's first view (before the GL
// library loads, once for the run), the GL library and the program's events. False when it cannot
// start.
bool registerWindowClass(const Application& application);
void unregisterWindowClass(const Application& application);

// The frame loop over the surface, made again while it asks for another, each time with a new
// scene, and the user's photographs for all of them; the video system runs.
void runSurfaces(Surface& surface, const RunOptions& options);

// One frame of the scene with its mirrored copies, then shown by the surface's buffer swap.
void drawFrame(Surface& surface, Scene& scene, FramePacer& pacer);

// The exit status: 0; 1 when a window cannot be made or the window drawn in goes; 2 for a monitor
// that is not there; -1 when the video system cannot be started.
int runProgram(const RunOptions& options);
