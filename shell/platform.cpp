// The platform seam on Linux: every call goes to the window system the run chose at its start.
#include "shell/platform.h"

#include <cstdio>
#include <cstdlib>

#include "shell/run_options.h"
#include "shell/surface.h"
#include "shell/video_driver_choice.h"
#include "shell/window_system.h"

namespace {

// The window system of the run; X11 until the run chooses.
WindowSystem* chosenWindowSystem = nullptr;

WindowSystem& windowSystem() {
    return chosenWindowSystem != nullptr ? *chosenWindowSystem : x11WindowSystem();
}

}  // namespace

void takePlatformArguments(int&, char**&) {
    // A Linux program has its terminal and its options as they are.
}

bool choosePlatform(const RunOptions& options) {
    const SessionDisplays session = {std::getenv("SDL_VIDEODRIVER"), std::getenv("DISPLAY"),
                                     std::getenv("WAYLAND_DISPLAY")};
    // The wallpaper's windows are named to an X11 window manager, so it too takes X11 wherever
    // the session offers it, whatever SDL_VIDEODRIVER asks.
    const bool wallpaper = options.startMode == StartMode::Wallpaper;
    const VideoDriver driver =
        chooseVideoDriver(session, options.drawIntoForeignWindow || wallpaper);
    chosenWindowSystem =
        driver == VideoDriver::wayland ? &waylandWindowSystem() : &x11WindowSystem();
    if (options.drawIntoForeignWindow && driver != VideoDriver::x11) {
        std::fprintf(stderr,
                     "glimmerdale: --root and --window-id need an X11 display; this session "
                     "offers only Wayland\n");
        return false;
    }
    if (wallpaper && driver != VideoDriver::x11) {
        // Behind a Wayland desktop's windows only a layer shell can put a window, and SDL 2 as
        // Debian has it does not speak one.
        std::fprintf(stderr,
                     "glimmerdale: --wallpaper needs a layer shell on Wayland, which this SDL "
                     "does not speak; it runs on an X11 display\n");
        return false;
    }
    return true;
}

void useDisplayNamed(const char* name) {
    // Xlib and SDL's X11 driver both connect to what DISPLAY names.
    setenv("DISPLAY", name, 1);
}

void setPlatformVideoHints() {
    windowSystem().setVideoHints();
}

void takePlatformErrors() {
    windowSystem().takeErrors();
}

bool displayReachable() {
    return windowSystem().displayReachable();
}

void reportNoDisplay() {
    windowSystem().reportNoDisplay();
}

void keepDesktopModeSafe() {
    windowSystem().keepDesktopModeSafe();
}

void beforeDisplayModeChange() {
    windowSystem().beforeDisplayModeChange();
}

void beforeDesktopModeReturns(SDL_Window* window) {
    windowSystem().beforeDesktopModeReturns(window);
}

void afterDesktopModeReturned() {
    windowSystem().afterDesktopModeReturned();
}

void noteProgramWindowMade(SDL_Window* window) {
    windowSystem().noteWindowMade(window);
}

void noteProgramWindowClosing(SDL_Window* window) {
    windowSystem().noteWindowClosing(window);
}

void noteProgramWindowDestroyed() {
    windowSystem().noteWindowDestroyed();
}

void holdScreenSaverOffFully(SDL_Window* window) {
    windowSystem().holdScreenSaverOffFully(window);
}

void allowScreenSaverFully(SDL_Window* window) {
    windowSystem().allowScreenSaverFully(window);
}

std::unique_ptr<Surface> makeForeignWindowSurface(const RunOptions& options) {
    return windowSystem().makeForeignWindowSurface(options);
}
