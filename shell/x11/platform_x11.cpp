// The platform seam for X11: SDL's X11 driver, the run's X error policy, the display-mode guard on
// RandR with its mending of SDL's return of the mode, the screen-saver extension's suspension
// given back, drawing into another program's window, and the desktop's live wallpaper.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <cstdlib>

#include "shell/surface.h"
#include "shell/window_system.h"
#include "shell/x11/display_mode_guard.h"
#include "shell/x11/foreign_window_surface.h"
#include "shell/x11/wallpaper_surface.h"
#include "shell/x11/x_errors.h"

namespace {

// What SDL makes for a window of the program's own and leaves on the server when it destroys it:
// SDL's X11 driver makes a colormap for every window it creates and never frees it, one more for
// each F1.
struct WindowLeftovers {
    Display* display;   // SDL's connection, which made them; null while nothing is left
    Colormap colormap;  // the closing window's own colormap
};
WindowLeftovers closingWindowLeftovers = {nullptr, None};

// The window's own colormap, noted while the window still exists; the screen's default colormap
// belongs to no window and is never noted.
void noteLeftovers(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    XWindowAttributes attributes;
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 ||
        !XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) ||
        attributes.colormap == None ||
        attributes.colormap == DefaultColormapOfScreen(attributes.screen)) {
        return;
    }
    closingWindowLeftovers = {info.info.x11.display, attributes.colormap};
}

// The window's number on the X server; 0 where SDL cannot tell it.
unsigned long xWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return 0;
    }
    return info.info.x11.window;
}

void setX11VideoHints() {
    // The program is for an X11 desktop. Without one SDL would fall back to an offscreen driver,
    // and the run would draw, unseen and out of reach of the keys, until killed; SDL_VIDEODRIVER
    // in the environment outranks a plain hint, so this one overrides.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // SDL opens Xlib's input method as its video system starts, and the input method reads the
    // locale's whole Compose table then, thousands of lines and about 8 ms of the start before
    // the first frame. The program makes no text from keys (SDL_StopTextInput) and acts on key
    // codes alone, so nothing is ever composed: an empty table is read instead, unless the user
    // names one.
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    // SDL keeps the X error handler it finds and puts it back as it quits, before it closes its
    // connections; a refusal still unread on one (its late wake-up to the window just closed) is
    // read then. The handler it finds is the program's, so that refusal is passed over too.
    endRunOnXErrors();
}

void takeX11Errors() {
    endRunOnXErrors();
}

bool x11DisplayReachable() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    XCloseDisplay(display);
    return true;
}

void reportNoX11Display() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        std::fprintf(stderr, "glimmerdale: no X11 display to show on: DISPLAY is not set\n");
    } else {
        std::fprintf(stderr, "glimmerdale: cannot open the X11 display '%s'\n", name);
    }
}

// SDL's return of the mode through RandR may be refused on a layout of several monitors
// (shell/x11/x_errors.h); those refusals are passed over, and the guard mends the screen after.
void passOverRandRRefusals(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    int majorOpcode = 0;
    int firstEvent = 0;
    int firstError = 0;
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
        info.subsystem == SDL_SYSWM_X11 &&
        XQueryExtension(info.info.x11.display, "RANDR", &majorOpcode, &firstEvent, &firstError)) {
        passOverRequestsOf(majorOpcode);
    }
}

void freeLeftovers() {
    WindowLeftovers& left = closingWindowLeftovers;
    if (left.display == nullptr) {
        return;
    }
    // Should a later SDL free the colormap itself, the server's refusal of a second free names
    // it, and is passed over as one naming a closed window is.
    noteResourceFreed(left.colormap);
    XFreeColormap(left.display, left.colormap);
    XFlush(left.display);
    left = {nullptr, None};
}

// SDL refuses the saver through the session bus where there is one, and else through the X
// server's screen-saver extension; but allowing it again never gives the extension's suspension
// back, so the saver would stay refused until the program ends. The server counts a client's
// suspensions and ignores a release of none, so releasing once after every allowing balances
// SDL's one suspension per refusal whatever SDL did.
void releaseSaverSuspension(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window != nullptr && SDL_GetWindowWMInfo(window, &info) &&
        info.subsystem == SDL_SYSWM_X11) {
        XScreenSaverSuspend(info.info.x11.display, False);
        XFlush(info.info.x11.display);
    }
}

class X11WindowSystem : public WindowSystem {
  public:
    void setVideoHints() override { setX11VideoHints(); }
    void takeErrors() override { takeX11Errors(); }
    bool displayReachable() override { return x11DisplayReachable(); }
    void reportNoDisplay() override { reportNoX11Display(); }
    void keepDesktopModeSafe() override { startDisplayModeGuard(); }
    void beforeDisplayModeChange() override { guardDisplayModeChange(); }
    void beforeDesktopModeReturns(SDL_Window* window) override { passOverRandRRefusals(window); }
    void afterDesktopModeReturned() override {
        endPassingOverRequests();
        mendDisplayModeReturned();
    }
    void noteWindowMade(SDL_Window* window) override { ::noteWindowMade(xWindowOf(window)); }
    void noteWindowClosing(SDL_Window* window) override {
        ::noteWindowClosing(xWindowOf(window));
        noteLeftovers(window);
    }
    void noteWindowDestroyed() override { freeLeftovers(); }
    // SDL's refusal covers both of X11's ways (the session bus, else the extension).
    void holdScreenSaverOffFully(SDL_Window*) override {}
    void allowScreenSaverFully(SDL_Window* window) override { releaseSaverSuspension(window); }
    std::unique_ptr<Surface> makeForeignWindowSurface(const RunOptions& options) override {
        return std::make_unique<ForeignWindowSurface>(options);
    }
};

}  // namespace

WindowSystem& x11WindowSystem() {
    static X11WindowSystem x11;
    return x11;
}

std::unique_ptr<Surface> makeWallpaperSurface(const RunOptions& options) {
    return std::make_unique<WallpaperSurface>(options);
}
