#include "shell/x11/watch_wait.h"

#include <SDL.h>
#include <poll.h>

#include "shell/termination_signals.h"

bool waitOnWatchForEnd(Display* watch, bool wait, int milliseconds) {
    if (wait && XPending(watch) == 0) {
        pollfd watchLine = {ConnectionNumber(watch), POLLIN, 0};
        poll(&watchLine, 1, milliseconds);
    }
    if (takeTerminationRequest()) {
        return true;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            return true;
        }
    }
    return false;
}
