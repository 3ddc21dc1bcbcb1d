#include "shell/screen_saver.h"

#include <SDL.h>

#include "shell/platform.h"

void refuseScreenSaver(SDL_Window* window, bool refused) {
    if (refused) {
        SDL_DisableScreenSaver();
        holdScreenSaverOffFully(window);
        return;
    }
    SDL_EnableScreenSaver();
    allowScreenSaverFully(window);
}
