// Implements the wallpaper: the windows made and described to the window manager on the watch,
// SDL's GL contexts in them, and the watch read for covered windows and the screen saver.
#include "shell/x11/wallpaper_surface.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/gl_window.h"
#include "shell/platform.h"
#include "shell/run_options.h"
#include "shell/run_start.h"
#include "shell/x11/frame_visual.h"
#include "shell/x11/watch_wait.h"
#include "shell/x11/x_errors.h"

namespace {

constexpr int hiddenWaitMilliseconds = 100;  // longest wait on the watch while nothing is drawn
constexpr unsigned long everyWorkspace = 0xFFFFFFFFul;  // _NET_WM_DESKTOP's "all desktops"

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

void setAtoms(Display* display, Window window, const char* property,
              const std::vector<const char*>& names) {
    std::vector<Atom> values;
    for (const char* name : names) {
        values.push_back(atom(display, name));
    }
    XChangeProperty(display, window, atom(display, property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
}

void setCardinal(Display* display, Window window, const char* property, unsigned long value) {
    XChangeProperty(display, window, atom(display, property), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
}

// What the window manager reads before the window is mapped: the name and class the desktop
// shows, a window of the desktop type at the monitor's place, kept below the others on every
// workspace and out of the task bar and the pager, that never takes the input focus (no
// WM_TAKE_FOCUS either, which would invite the window to take it).
void describeToWindowManager(Display* display, Window window, int x, int y, int width, int height) {
    XStoreName(display, window, "Glimmerdale");
    const char* title = "Glimmerdale";
    XChangeProperty(display, window, atom(display, "_NET_WM_NAME"), atom(display, "UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title),
                    int(std::strlen(title)));
    XClassHint classHint = {const_cast<char*>(programWindowClass),
                            const_cast<char*>(programWindowClass)};
    XSetClassHint(display, window, &classHint);
    XWMHints hints = {};
    hints.flags = InputHint | StateHint;
    hints.input = False;
    hints.initial_state = NormalState;
    XSetWMHints(display, window, &hints);
    XSizeHints size = {};
    size.flags = USPosition | USSize | PMinSize | PMaxSize;
    size.x = x;
    size.y = y;
    size.width = size.min_width = size.max_width = width;
    size.height = size.min_height = size.max_height = height;
    XSetWMNormalHints(display, window, &size);
    setAtoms(display, window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
    setAtoms(display, window, "_NET_WM_STATE",
             {"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
              "_NET_WM_STATE_SKIP_PAGER"});
    setCardinal(display, window, "_NET_WM_DESKTOP", everyWorkspace);
    setCardinal(display, window, "_NET_WM_PID", (unsigned long)getpid());
}

}  // namespace

WallpaperSurface::WallpaperSurface(const RunOptions& options) : options(options) {}

WallpaperSurface::~WallpaperSurface() {
    end();
    finish();
}

bool WallpaperSurface::prepare(int& exitStatus) {
    // A write to a display server that has gone must end the run through Xlib's I/O error, not
    // kill it with a signal.
    signal(SIGPIPE, SIG_IGN);
    // A wallpaper never holds the screen saver off: SDL would refuse it as its video starts.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    watch = XOpenDisplay(nullptr);
    if (watch == nullptr) {
        reportNoDisplay();
        exitStatus = classNotRegisteredStatus;
        return false;
    }
    int errorBase = 0;
    int eventBase = 0;
    if (XScreenSaverQueryExtension(watch, &eventBase, &errorBase)) {
        saverEvents = eventBase;
        XScreenSaverSelectInput(watch, DefaultRootWindow(watch), ScreenSaverNotifyMask);
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        if (info != nullptr && XScreenSaverQueryInfo(watch, DefaultRootWindow(watch), info) != 0) {
            saverOn = info->state == ScreenSaverOn;
        }
        XFree(info);
    }
    return true;
}

int WallpaperSurface::videoRefused() {
    std::fprintf(stderr, "glimmerdale: cannot start the video system: %s\n", SDL_GetError());
    return classNotRegisteredStatus;
}

void WallpaperSurface::firstViewSize(int& width, int& height) {
    SDL_Rect bounds = {0, 0, 0, 0};
    SDL_GetDisplayBounds(0, &bounds);
    width = bounds.w;
    height = bounds.h;
}

bool WallpaperSurface::makeMonitorWindow(MonitorWindow& monitor, XVisualInfo* visual) {
    XSetWindowAttributes attributes = {};
    attributes.colormap = colormap;
    attributes.background_pixel = BlackPixel(watch, DefaultScreen(watch));
    attributes.border_pixel = 0;
    // Covered or shown, mapped or unmapped, destroyed: what decides whether a frame is drawn.
    attributes.event_mask = VisibilityChangeMask | StructureNotifyMask;
    monitor.window = XCreateWindow(
        watch, RootWindow(watch, visual->screen), monitor.x, monitor.y, unsigned(monitor.width),
        unsigned(monitor.height), 0, visual->depth, InputOutput, visual->visual,
        CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    noteWindowMade(monitor.window);
    describeToWindowManager(watch, monitor.window, monitor.x, monitor.y, monitor.width,
                            monitor.height);
    XMapWindow(watch, monitor.window);
    XSync(watch, False);
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    monitor.sdlWindow =
        SDL_CreateWindowFrom(reinterpret_cast<void*>(std::uintptr_t(monitor.window)));
    if (monitor.sdlWindow != nullptr) {
        monitor.glContext = SDL_GL_CreateContext(monitor.sdlWindow);
    }
    if (monitor.glContext == nullptr) {
        std::fprintf(stderr, "glimmerdale: cannot draw the wallpaper: %s\n", SDL_GetError());
        return false;
    }
    // As in a window of the program's own: the swap waits where it can, and the run paces always.
    SDL_GL_SetSwapInterval(1);
    return true;
}

bool WallpaperSurface::make(int& width, int& height) {
    XVisualInfo* visual = chooseFrameVisual(watch);
    if (visual == nullptr) {
        std::fprintf(stderr, "glimmerdale: cannot draw the wallpaper: no visual to draw with\n");
        return false;
    }
    colormap = XCreateColormap(watch, RootWindow(watch, visual->screen), visual->visual, AllocNone);
    const int count = SDL_GetNumVideoDisplays();
    monitors.assign(std::size_t(count > 0 ? count : 0), MonitorWindow{});
    bool made = !monitors.empty();
    for (int i = 0; i < count && made; ++i) {
        SDL_Rect bounds = {0, 0, 0, 0};
        SDL_GetDisplayBounds(i, &bounds);
        MonitorWindow& monitor = monitors[std::size_t(i)];
        monitor.x = bounds.x;
        monitor.y = bounds.y;
        monitor.width = bounds.w > 0 ? bounds.w : 1;
        monitor.height = bounds.h > 0 ? bounds.h : 1;
        made = makeMonitorWindow(monitor, visual);
    }
    XFree(visual);
    if (!made) {
        end();
        return false;
    }
    selected = int(monitors.size()) - 1;
    selectView(0, width, height);
    status = wallpaperEnded;
    return true;
}

void WallpaperSurface::selectView(int view, int& width, int& height) {
    MonitorWindow& monitor = monitors[std::size_t(view)];
    if (view != selected) {
        SDL_GL_MakeCurrent(monitor.sdlWindow, monitor.glContext);
        selected = view;
    }
    width = monitor.width;
    height = monitor.height;
}

// Takes every waiting report of the watch: a window covered or shown again, mapped or unmapped
// or destroyed, the screen saver on or off.
void WallpaperSurface::readWatch() {
    while (XPending(watch) > 0) {
        XEvent event;
        XNextEvent(watch, &event);
        if (saverEvents >= 0 && event.type == saverEvents + ScreenSaverNotify) {
            saverOn = reinterpret_cast<XScreenSaverNotifyEvent&>(event).state == ScreenSaverOn;
            continue;
        }
        for (MonitorWindow& monitor : monitors) {
            if (event.xany.window != monitor.window) {
                continue;
            }
            if (event.type == VisibilityNotify) {
                monitor.covered = event.xvisibility.state == VisibilityFullyObscured;
            } else if (event.type == MapNotify) {
                monitor.mapped = true;
            } else if (event.type == UnmapNotify) {
                monitor.mapped = false;
            } else if (event.type == DestroyNotify) {
                lost = true;
            }
        }
    }
}

// Keys and clicks never reach the wallpaper's windows: SIGTERM, SIGINT and SIGHUP, or SDL's own
// quit, end the run; while nothing is drawn the run waits here on the watch, a short while at a
// time so that a signal is seen.
SurfaceTurn WallpaperSurface::takeEvent(bool wait) {
    if (waitOnWatchForEnd(watch, wait, hiddenWaitMilliseconds)) {
        return SurfaceTurn::ended;
    }
    readWatch();
    if (lost) {
        std::fprintf(stderr, "glimmerdale: a wallpaper window was destroyed\n");
        status = wallpaperWindowLost;
        return SurfaceTurn::ended;
    }
    return SurfaceTurn::idle;
}

void WallpaperSurface::waitForEvent(std::int64_t nanoseconds) {
    waitForQueuedEvent(nanoseconds);
}

bool WallpaperSurface::visible() const {
    const MonitorWindow& monitor = monitors[std::size_t(selected)];
    return monitor.mapped && !monitor.covered && !saverOn;
}

// The pacer's rate: a wallpaper's own unless --max-fps asks for more or less.
int WallpaperSurface::refreshRate() {
    if (options.maxFramesPerSecond == 0) {
        return wallpaperFrameRate;
    }
    SDL_DisplayMode mode = {};
    return SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
}

void WallpaperSurface::swap() {
    SDL_GL_SwapWindow(monitors[std::size_t(selected)].sdlWindow);
}

void WallpaperSurface::end() {
    for (std::size_t i = monitors.size(); i > 0; --i) {
        MonitorWindow& monitor = monitors[i - 1];
        // SDL leaves a window it did not make where it is.
        releaseWindowAndContext(monitor.sdlWindow, monitor.glContext);
        if (monitor.window != 0) {
            // SDL's late wake-up may still name the window once it has gone.
            noteWindowClosing(monitor.window);
            XDestroyWindow(watch, monitor.window);
            monitor.window = 0;
        }
    }
    monitors.clear();
    if (colormap != 0) {
        XFreeColormap(watch, colormap);
        colormap = 0;
    }
    if (watch != nullptr) {
        XSync(watch, False);
    }
}

void WallpaperSurface::finish() {
    if (watch != nullptr) {
        XCloseDisplay(watch);
        watch = nullptr;
    }
}
