// The contract each window system under SDL implements for the platform seam (shell/platform.h):
// X11's in shell/x11/platform_x11.cpp, Wayland's in shell/wayland/platform_wayland.cpp. The seam
// forwards every call to the one the run chose at its start; the rest of the shell sees neither.
#pragma once

#include <memory>

class Surface;
struct RunOptions;
struct SDL_Window;

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    virtual void setVideoHints() = 0;
    virtual void takeErrors() = 0;
    virtual bool displayReachable() = 0;
    virtual void reportNoDisplay() = 0;
    virtual void keepDesktopModeSafe() = 0;
    virtual void beforeDisplayModeChange() = 0;
    virtual void beforeDesktopModeReturns(SDL_Window* window) = 0;
    virtual void afterDesktopModeReturned() = 0;
    virtual void noteWindowMade(SDL_Window* window) = 0;
    virtual void noteWindowClosing(SDL_Window* window) = 0;
    virtual void noteWindowDestroyed() = 0;
    virtual void holdScreenSaverOffFully(SDL_Window* window) = 0;
    virtual void allowScreenSaverFully(SDL_Window* window) = 0;
    // Null where the window system has no windows of other programs to draw into.
    virtual std::unique_ptr<Surface> makeForeignWindowSurface(const RunOptions& options) = 0;
};

WindowSystem& x11WindowSystem();
WindowSystem& waylandWindowSystem();
