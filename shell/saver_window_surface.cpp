/*
 * Shows the saver in one borderless OpenGL window and turns the user's input into the end of the
 * run. firstViewSize measures the monitors and stores the bounds that make places its window by,
 * so it has to come first. make hides the cursor and calls refuseScreenSaver, and end reverses
 * both. In between, takeEvent deals with at most one event a call, and resizes the scene that
 * showScene lent it.
 */
#include "shell/saver_window_surface.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "scene/scene.h"
#include "shell/gl_window.h"
#include "shell/message_box.h"
#include "shell/screen_saver.h"
#include "shell/termination_signals.h"

namespace {

constexpr int noWindowStatus = 1;             // exit status when the window cannot be made
constexpr int signalCheckMilliseconds = 100;  // longest wait before a signal is looked for

// What ends a shown screen saver besides the pointer's movement.
bool userCameBack(const SDL_Event& event) {
    // Presses count and releases do not, so letting go of a key or a button ends nothing by
    // itself.
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL:
        case SDL_QUIT:
            return true;
        case SDL_WINDOWEVENT:
            return event.window.event == SDL_WINDOWEVENT_CLOSE;
        default:
            return false;
    }
}

}  // namespace

bool pointerMovedAway(int firstX, int firstY, int x, int y) {
    // Each axis is judged alone, and the slack itself still counts as resting: from (100, 100), a
    // pointer at (108, 92) stays and one at (109, 100) ends the saver.
    return std::abs(x - firstX) > saverPointerSlack || std::abs(y - firstY) > saverPointerSlack;
}

SaverWindowSurface::~SaverWindowSurface() {
    end();
}

int SaverWindowSurface::videoRefused() {
    showErrorBox("Error Creating OpenGL Window", classNotRegisteredStatus);
    return classNotRegisteredStatus;
}

// The union of every monitor's bounds.
void SaverWindowSurface::firstViewSize(int& viewWidth, int& viewHeight) {
    int right = 0;
    int bottom = 0;
    const int displays = SDL_GetNumVideoDisplays();
    for (int index = 0; index < displays; ++index) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(index, &bounds) != 0) {
            continue;
        }
        // The first monitor sets the bounds outright, so the starting zeros do not stretch them.
        // Coordinates can be negative: monitors 1920 wide at x 0 and 1280 wide at x -1280 give
        // left -1280, right 1920 and width 3200.
        if (index == 0 || bounds.x < left) {
            left = index == 0 ? bounds.x : std::min(left, bounds.x);
        }
        if (index == 0 || bounds.y < top) {
            top = index == 0 ? bounds.y : std::min(top, bounds.y);
        }
        right = index == 0 ? bounds.x + bounds.w : std::max(right, bounds.x + bounds.w);
        bottom = index == 0 ? bounds.y + bounds.h : std::max(bottom, bounds.y + bounds.h);
    }
    // Where no monitor could be measured the bounds are empty, and 1 keeps the size positive.
    width = std::max(right - left, 1);
    height = std::max(bottom - top, 1);
    viewWidth = width;
    viewHeight = height;
}

bool SaverWindowSurface::make(int& viewWidth, int& viewHeight) {
    // The attributes must be set before the window is made, because SDL chooses its pixel format
    // from them then.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    window = SDL_CreateWindow("Glimmerdale", left, top, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                                  SDL_WINDOW_SKIP_TASKBAR);
    if (window != nullptr) {
        glContext = SDL_GL_CreateContext(window);
    }
    // The context stays null when the window failed too, so one test covers both. The error is
    // printed before end, whose own SDL calls could replace it.
    if (glContext == nullptr) {
        std::fprintf(stderr, "glimmerdale: cannot make the screen saver's window: %s\n",
                     SDL_GetError());
        end();
        status = noWindowStatus;
        return false;
    }
    // The swap interval applies to the current context, which creating the context has just set.
    SDL_GL_SetSwapInterval(1);
    SDL_ShowCursor(SDL_DISABLE);
    SDL_RaiseWindow(window);
    refuseScreenSaver(window, true);
    viewWidth = width;
    viewHeight = height;
    return true;
}

SurfaceTurn SaverWindowSurface::takeEvent(bool wait) {
    if (takeTerminationRequest()) {
        return SurfaceTurn::ended;
    }
    SDL_Event event;
    // The wait is capped so that control returns to look for a termination request even when no
    // event comes.
    const bool taken = wait ? SDL_WaitEventTimeout(&event, signalCheckMilliseconds) != 0
                            : SDL_PollEvent(&event) != 0;
    if (!taken) {
        // A wait that ran out counts as handled; idle is kept for a queue found empty without
        // waiting.
        return wait ? SurfaceTurn::handled : SurfaceTurn::idle;
    }
    if (userCameBack(event)) {
        return SurfaceTurn::ended;
    }
    if (event.type == SDL_MOUSEMOTION) {
        if (!pointerSeen) {
            pointerSeen = true;
            firstX = event.motion.x;
            // Later positions are measured from this one, not from the last event, so a slow drift
            // adds up: three moves of 3 pixels reach 9 and end the saver.
            firstY = event.motion.y;
        } else if (pointerMovedAway(firstX, firstY, event.motion.x, event.motion.y)) {
            return SurfaceTurn::ended;
        }
    }
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
        scene != nullptr) {
        scene->resize(event.window.data1, event.window.data2);
    }
    return SurfaceTurn::handled;
}

void SaverWindowSurface::waitForEvent(std::int64_t nanoseconds) {
    waitForQueuedEvent(nanoseconds);
}

int SaverWindowSurface::refreshRate() {
    SDL_DisplayMode mode;
    return SDL_GetWindowDisplayMode(window, &mode) == 0 ? mode.refresh_rate : 0;
}

void SaverWindowSurface::swap() {
    SDL_GL_SwapWindow(window);
}

void SaverWindowSurface::end() {
    // Read before the release, so that the cursor's turn below does not depend on what the release
    // leaves in window.
    const bool shown = window != nullptr;
    if (shown) {
        refuseScreenSaver(window, false);
    }
    releaseWindowAndContext(window, glContext);
    if (shown) {
        SDL_ShowCursor(SDL_ENABLE);
    }
}
