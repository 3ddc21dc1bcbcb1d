// Implements the surface in a foreign window: SDL draws with OpenGL into the program's child
// window (SDL_CreateWindowFrom, the context on the child's visual), which the watching connection
// made and keeps at the foreign window's size. Not here: keys, snapshots, the display mode, the
// cursor.
#include "shell/x11/foreign_window_surface.h"

#include <GL/glx.h>
#include <SDL.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>

#include "scene/scene.h"
#include "shell/gl_window.h"
#include "shell/run_options.h"
#include "shell/x11/frame_visual.h"
#include "shell/x11/watch_wait.h"
#include "shell/x11/x_errors.h"

namespace {

constexpr int foreignPlace = 0;  // the watched windows' places in the X error policy
constexpr int childPlace = 1;
constexpr int hiddenWaitMilliseconds = 100;  // longest wait on a hidden window's watch

}  // namespace

ForeignWindowSurface::ForeignWindowSurface(const RunOptions& options) : options(options) {}

ForeignWindowSurface::~ForeignWindowSurface() {
    finish();
}

// Opens the watch and checks that the id names a window that can be drawn in. False with the
// reason told when it names none.
bool ForeignWindowSurface::prepare(int& exitStatus) {
    exitStatus = foreignWindowMissing;
    // A write to a display server that has gone must end the run through Xlib's I/O error, not
    // kill it with a signal.
    signal(SIGPIPE, SIG_IGN);
    // The program is the screen saver here: an inhibit sent from inside would wake the screen.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    watch = XOpenDisplay(nullptr);
    if (watch == nullptr) {
        std::fprintf(stderr, "glimmerdale: cannot open the display\n");
        return false;
    }
    foreign =
        options.foreignWindowId != 0 ? Window(options.foreignWindowId) : DefaultRootWindow(watch);
    watchWindow(foreignPlace, foreign);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(watch, foreign, &attributes)) {
        std::fprintf(stderr, "glimmerdale: there is no window 0x%lx on this display\n",
                     (unsigned long)foreign);
        return false;
    }
    if (attributes.c_class == InputOnly) {
        std::fprintf(stderr, "glimmerdale: window 0x%lx is input only and cannot be drawn in\n",
                     (unsigned long)foreign);
        return false;
    }
    width = attributes.width;
    height = attributes.height;
    viewable = attributes.map_state != IsUnmapped;
    // StructureNotify is shared between clients: the owner keeps its own events.
    XSelectInput(watch, foreign, StructureNotifyMask);
    XSync(watch, False);
    if (watchedWindowLost()) {
        std::fprintf(stderr, "glimmerdale: window 0x%lx was destroyed\n", (unsigned long)foreign);
        return false;
    }
    return true;
}

int ForeignWindowSurface::videoRefused() {
    std::fprintf(stderr, "glimmerdale: cannot start the video system: %s\n", SDL_GetError());
    return -1;
}

void ForeignWindowSurface::firstViewSize(int& viewWidth, int& viewHeight) {
    viewWidth = width;
    viewHeight = height;
}

// The child covers the foreign window and takes none of its input: no events are selected on
// it, so keys and the pointer go on to the owner. On the root window it is a window of its own
// among the desktop's, kept out of the window manager's hands and below every other.
bool ForeignWindowSurface::makeChild() {
    XVisualInfo* visual = chooseFrameVisual(watch);
    if (visual == nullptr) {
        return false;
    }
    childColormap =
        XCreateColormap(watch, RootWindow(watch, visual->screen), visual->visual, AllocNone);
    XSetWindowAttributes attributes = {};
    attributes.colormap = childColormap;
    attributes.background_pixel = BlackPixel(watch, DefaultScreen(watch));
    attributes.border_pixel = 0;
    attributes.override_redirect = True;
    child = XCreateWindow(
        watch, foreign, 0, 0, unsigned(width > 0 ? width : 1), unsigned(height > 0 ? height : 1), 0,
        visual->depth, InputOutput, visual->visual,
        CWColormap | CWBackPixel | CWBorderPixel | CWOverrideRedirect, &attributes);
    XFree(visual);
    watchWindow(childPlace, child);
    XMapWindow(watch, child);
    if (foreign == DefaultRootWindow(watch)) {
        XLowerWindow(watch, child);
    }
    XSync(watch, False);
    return !watchedWindowLost();
}

bool ForeignWindowSurface::make(int& viewWidth, int& viewHeight) {
    if (!makeChild()) {
        std::fprintf(stderr, "glimmerdale: cannot draw into window 0x%lx: no visual to draw with\n",
                     (unsigned long)foreign);
        return false;
    }
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    window = SDL_CreateWindowFrom(reinterpret_cast<void*>(std::uintptr_t(child)));
    if (window != nullptr) {
        glContext = SDL_GL_CreateContext(window);
    }
    if (glContext == nullptr) {
        std::fprintf(stderr, "glimmerdale: cannot draw into window 0x%lx: %s\n",
                     (unsigned long)foreign, SDL_GetError());
        end();
        return false;
    }
    // As in a window of the program's own: the swap waits where it can, and the run paces always.
    SDL_GL_SetSwapInterval(1);
    status = foreignRunEnded;
    viewWidth = width;
    viewHeight = height;
    return true;
}

// Takes every waiting report about the window; true when its size changed.
bool ForeignWindowSurface::readWatch() {
    bool resized = false;
    while (XPending(watch) > 0) {
        XEvent event;
        XNextEvent(watch, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == foreign &&
            (event.xconfigure.width != width || event.xconfigure.height != height)) {
            width = event.xconfigure.width;
            height = event.xconfigure.height;
            resized = true;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == foreign) {
            destroyed = true;
        } else if (event.type == UnmapNotify && event.xunmap.window == foreign) {
            viewable = false;
        } else if (event.type == MapNotify && event.xmap.window == foreign) {
            viewable = true;
        }
    }
    return resized;
}

// SIGTERM, SIGINT and SIGHUP, or SDL's own quit, end the run; nothing else that SDL reports
// concerns it. The watch says when the window changes its size, is hidden or shown, or goes; while
// it is hidden the run waits here on the watch, a short while at a time so that a signal is seen.
SurfaceTurn ForeignWindowSurface::takeEvent(bool wait) {
    if (waitOnWatchForEnd(watch, wait, hiddenWaitMilliseconds)) {
        return SurfaceTurn::ended;
    }
    if (readWatch()) {
        XResizeWindow(watch, child, unsigned(width > 0 ? width : 1),
                      unsigned(height > 0 ? height : 1));
        XSync(watch, False);
        if (scene != nullptr) {
            scene->resize(width, height);
        }
    }
    if (destroyed || watchedWindowLost()) {
        std::fprintf(stderr, "glimmerdale: window 0x%lx was destroyed\n", (unsigned long)foreign);
        status = foreignWindowMissing;
        return SurfaceTurn::ended;
    }
    return SurfaceTurn::idle;
}

void ForeignWindowSurface::waitForEvent(std::int64_t nanoseconds) {
    waitForQueuedEvent(nanoseconds);
}

int ForeignWindowSurface::refreshRate() {
    SDL_DisplayMode mode = {};
    return SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
}

void ForeignWindowSurface::swap() {
    SDL_GL_SwapWindow(window);
}

void ForeignWindowSurface::end() {
    // SDL leaves a window it did not make where it is.
    releaseWindowAndContext(window, glContext);
    if (child != 0) {
        // Once the foreign window is gone, so is the child, and the server's refusal is passed
        // over as the watched window's.
        XDestroyWindow(watch, child);
        XSync(watch, False);
        child = 0;
    }
    if (childColormap != 0) {
        XFreeColormap(watch, childColormap);
        childColormap = 0;
    }
}

void ForeignWindowSurface::finish() {
    if (watch != nullptr) {
        XCloseDisplay(watch);
        watch = nullptr;
    }
}
