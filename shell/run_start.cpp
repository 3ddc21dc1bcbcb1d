#include "shell/run_start.h"

#include <SDL.h>

#include <cstdio>

#include "shell/platform.h"

void nameProgramToTheDesktop() {
    SDL_SetHint(SDL_HINT_APP_NAME, "Glimmerdale");
    SDL_SetHint(SDL_HINT_SCREENSAVER_INHIBIT_ACTIVITY_NAME, "Showing a kaleidoscope");
}

bool checkMonitorIndex(int monitorIndex) {
    // Without a display the run's own start meets the fault and tells it.
    const bool wasRunning = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!wasRunning && (!displayReachable() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)) {
        return true;
    }
    const int count = SDL_GetNumVideoDisplays();
    if (!wasRunning) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (monitorIndex < count) {
        return true;
    }
    if (count == 1) {
        std::fprintf(stderr,
                     "glimmerdale: --monitor %d: no such monitor; there is only monitor 0\n",
                     monitorIndex);
    } else {
        std::fprintf(stderr, "glimmerdale: --monitor %d: no such monitor; there are 0 to %d\n",
                     monitorIndex, count - 1);
    }
    std::fprintf(stderr, "Try 'glimmerdale --help' for the options.\n");
    return false;
}

bool desktopSize(int displayIndex, int& width, int& height) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(displayIndex, &mode) != 0) {
        return false;
    }
    width = mode.w;
    height = mode.h;
    return true;
}
