// The platform seam for Windows: SDL's own Windows driver does all the seam asks for. Windows gives
// the desktop its display mode back when the program that changed it ends, however it ends, so no
// guard is kept; there is no X error policy, no window left behind for the program to free, and
// SDL's refusal of the screen saver is given back whole. Drawing into another program's window is
// the screen saver's preview (shell/windows/preview_surface.h).
#include <SDL.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/platform.h"
#include "shell/recorder_surface.h"
#include "shell/run_options.h"
#include "shell/surface.h"
#include "shell/windows/preview_surface.h"
#include "shell/windows/process_console.h"
#include "shell/windows/refused_surface.h"

bool choosePlatform(const RunOptions&) {
    // One window system: SDL's Windows driver.
    return true;
}

void takePlatformArguments(int& argc, char**& argv) {
    attachParentConsole();
    // Windows programs are asked for their help with /?, which getopt would take for a path.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "/?") == 0) {
            static char help[] = "--help";
            argv[i] = help;
        }
    }
}

void useDisplayNamed(const char*) {
    // One desktop per session: --display names an X display, which Windows has none of.
}

void setPlatformVideoHints() {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "windows", SDL_HINT_OVERRIDE);
}

void takePlatformErrors() {}

bool displayReachable() {
    return true;
}

void reportNoDisplay() {
    std::fprintf(stderr, "glimmerdale: the desktop cannot be reached\n");
}

void keepDesktopModeSafe() {}
void beforeDisplayModeChange() {}
void beforeDesktopModeReturns(SDL_Window*) {}
void afterDesktopModeReturned() {}

void noteProgramWindowMade(SDL_Window*) {}
void noteProgramWindowClosing(SDL_Window*) {}
void noteProgramWindowDestroyed() {}

void holdScreenSaverOffFully(SDL_Window*) {}
void allowScreenSaverFully(SDL_Window*) {}

std::unique_ptr<Surface> makeForeignWindowSurface(const RunOptions& options) {
    // --root names an X11 screen saver's window; the Windows screen saver is Glimmerdale.scr.
    if (options.foreignWindowId == 0) {
        return std::make_unique<RefusedSurface>(
            "--root draws in an X11 screen saver's window; on Windows the screen saver is "
            "Glimmerdale.scr");
    }
    return std::make_unique<PreviewSurface>(options);
}

std::unique_ptr<Surface> makeWallpaperSurface(const RunOptions&) {
    return std::make_unique<RefusedSurface>(
        "--wallpaper draws below an X11 desktop's icons; the "
        "Windows build has no live wallpaper");
}

// The recorder encodes through FFmpeg's libraries, which the Windows build does not have.
std::unique_ptr<Surface> makeRecorderSurface(const RunOptions&) {
    return std::make_unique<RefusedSurface>("--record is not in the Windows build");
}
