#include "shell/program_events.h"

#include <SDL.h>

#include "shell/gl_window.h"

std::uint32_t WM_TOGGLEFULLSCREEN = 0;
std::uint32_t WM_QUIT = 0;
int programLooping = 0;
int fullscreenRequested = 0;

bool registerProgramEvents() {
    const Uint32 first = SDL_RegisterEvents(2);
    if (first == Uint32(-1)) {
        return false;
    }
    WM_TOGGLEFULLSCREEN = first;
    WM_QUIT = first + 1;
    return true;
}

void postWindowEvent(const GLWindow& record, std::uint32_t type) {
    SDL_Event event = {};
    event.type = type;
    event.user.windowID = SDL_GetWindowID(record.window);
    SDL_PushEvent(&event);
}

void terminateApplication(GLWindow& record) {
    postWindowEvent(record, WM_QUIT);
    programLooping = 0;
}

void requestFullscreenToggle(GLWindow& record) {
    postWindowEvent(record, WM_TOGGLEFULLSCREEN);
}
