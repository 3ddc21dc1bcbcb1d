// The shell's records of the running program and of its one window, and making and unmaking that
// window with its OpenGL context, full screen or framed at the screen's top-left corner, and
// passing client sizes to the scene.
#pragma once

#include <string>
#include <vector>

#include "scene/text_overlay.h"

struct RunOptions;
struct Scene;
struct SDL_Window;
typedef void* SDL_GLContext;  // as SDL declares it: an opaque handle

class SnapshotWriter;
class Surface;

struct Application {
    void* instance;             // programInstance
    const char* className;      // the windows' class: the menu entry's id (programWindowClass)
    const RunOptions* options;  // the run's choices, set once by the entry
    Surface* surface;           // what the run draws on; it gives the first view's size
    SnapshotWriter* snapshots;  // writes the snapshots of P off the frame; null: on it
};

struct GLWindow {
    Scene* scene;               // scene shown in the window, owned by the run; null between
    SDL_Window* window;         // also the GL drawing surface; null while there is none
    SDL_GLContext glContext;    // null while there is none
    Application* application;   // set once by the entry
    const char* title;          // "Glimmerdale"
    int requestedWidth;         // pixels, for the run: 640 windowed start, 1024 full screen
    int requestedHeight;        // pixels, for the run: 640 or 768
    int colorBits;              // bits per pixel asked of the display: 32
    int fullscreen;             // 1 while this window holds a changed display mode
    int desktopFullscreen;      // 1: full screen keeps the desktop's own mode (--desktop)
    int visible;                // 1 while shown and not minimised: frames are drawn only then
    int frameWanted;            // 1: the view changed or a key acted, so a paused scene is drawn
    TextOverlay overlay;        // the names and keys I shows; belongs to the window's GL context
    std::int64_t overlayEndNs;  // CLOCK_MONOTONIC when the overlay goes
    int dropping;               // 1 between the start and the end of a drop on the window
    std::vector<std::string> droppedPaths;  // the files and folders of the drop so far
};

extern GLWindow*
    currentGLWindow;  // the entry's one record; size reports reach the scene through it

// On success the context is current, the window shown and visible 1; clientWidth and
// clientHeight give the size the scene is built with. On failure nothing made is left.
bool createGLWindow(GLWindow& record, int& clientWidth, int& clientHeight);
// Releases what createGLWindow made; after a full-screen window the desktop mode and the cursor
// come back. Always true.
bool destroyGLWindow(GLWindow& record);
// A size in the window's own units (points, which SDL's window events and window sizes give) as
// the drawable's pixels: on an output the compositor scales, a point is several pixels, and GL
// draws at the pixels; where nothing scales, as on X11, the same size.
void windowPixels(SDL_Window* window, int& width, int& height);
// Lets go of a window a surface drew on with a context of its own: the context first, no longer
// current, then the window, each left null. What else the window held is the surface's to undo.
void releaseWindowAndContext(SDL_Window*& window, SDL_GLContext& glContext);
// Waits up to that long for any event, which stays queued for the surface to take; SDL waits in
// whole milliseconds, so the wait is rounded up.
void waitForQueuedEvent(std::int64_t nanoseconds);
// Passes a client size to the scene of currentGLWindow, if it has one.
void reshapeScene(int width, int height);
// The record attached to a window by createGLWindow; null for any other window.
GLWindow* attachedGLWindow(SDL_Window* window);
