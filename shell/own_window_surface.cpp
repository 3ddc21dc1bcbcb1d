#include "shell/own_window_surface.h"

#include <SDL.h>

#include "scene/scene.h"
#include "scene/scene_clock.h"
#include "shell/command_line.h"
#include "shell/gl_window.h"
#include "shell/message_box.h"
#include "shell/platform.h"
#include "shell/run_options.h"
#include "shell/run_start.h"
#include "shell/termination_signals.h"
#include "shell/window_proc.h"

namespace {

constexpr int noWindowStatus = 1;             // exit status when a window cannot be made
constexpr int signalCheckMilliseconds = 100;  // longest wait before a signal is looked for

// Waits for any event; false when a termination signal came first. The signal does not wake
// SDL's wait when it comes to another thread, so the wait is cut into short ones.
bool waitForAnyEvent(SDL_Event& event) {
    while (SDL_WaitEventTimeout(&event, signalCheckMilliseconds) == 0) {
        if (terminationPending()) {
            return false;
        }
    }
    return true;
}

void makeCloseRequest(SDL_Event& event, Uint32 windowID) {
    event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = windowID;
}

// The next event for the record's window, waiting for one if asked. SDL keeps the events of a
// destroyed window queued, so events of windows that no longer exist are dropped: a stale toggle
// or quit never reaches the next window. A termination signal and SDL_QUIT (SDL's own quit) are
// this window's close request.
bool takeWindowEvent(GLWindow& record, SDL_Event& event, bool wait) {
    const Uint32 windowID = SDL_GetWindowID(record.window);
    for (;;) {
        if (takeTerminationRequest()) {
            makeCloseRequest(event, windowID);
            return true;
        }
        const bool taken = wait ? waitForAnyEvent(event) : SDL_PollEvent(&event) != 0;
        if (!taken) {
            if (wait) {
                continue;  // cut short by a signal, which the next turn answers
            }
            return false;
        }
        if (event.type == SDL_QUIT) {
            makeCloseRequest(event, windowID);
            return true;
        }
        // SDL takes the keyboard focus a moment after the window got it, and names no window
        // for keys typed meanwhile; only this program's window can have sent them.
        if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.windowID == 0) {
            event.key.windowID = windowID;
        }
        if (eventWindowID(event) == windowID) {
            return true;
        }
    }
}

// The start-up question decides unless the command line already answered it.
bool startsFullscreen(const RunOptions& options) {
    // Desktop full screen takes its size once the video system runs (firstViewSize).
    switch (options.startMode) {
        case StartMode::Fullscreen:
        case StartMode::Desktop:
            return true;
        case StartMode::Window:
            return false;
        default:
            return askFullscreenQuestion();
    }
}

}  // namespace

OwnWindowSurface::OwnWindowSurface(Application& application)
    : application(application), options(*application.options) {}

OwnWindowSurface::~OwnWindowSurface() {
    if (currentGLWindow == &glWindow) {
        currentGLWindow = nullptr;
    }
}

bool OwnWindowSurface::prepare(int& exitStatus) {
    // A monitor that is not there is a wrong option, told before any box or window opens.
    if (options.monitorIndex != 0 && !checkMonitorIndex(options.monitorIndex)) {
        exitStatus = commandLineMisused;
        return false;
    }
    currentGLWindow = &glWindow;
    glWindow = {};
    glWindow.application = &application;
    glWindow.title = "Glimmerdale";
    glWindow.colorBits = 32;
    glWindow.fullscreen = 1;
    if (startsFullscreen(options)) {
        glWindow.requestedWidth = 1024;
        glWindow.requestedHeight = 768;
    } else {
        glWindow.fullscreen = 0;
        glWindow.requestedWidth = 640;
        glWindow.requestedHeight = 640;
    }
    fullscreenRequested = glWindow.fullscreen;
    programLooping = 1;
    return true;
}

int OwnWindowSurface::videoRefused() {
    showErrorBox("RegisterClassEx Failed!", classNotRegisteredStatus);
    showErrorBox("Error Registering Window Class!", classNotRegisteredStatus);
    return classNotRegisteredStatus;
}

// --desktop: full screen at the monitor's own size, so no mode is changed; F1 gives the window
// that a full-screen start of that size gives.
void OwnWindowSurface::firstViewSize(int& width, int& height) {
    if (options.startMode == StartMode::Desktop &&
        desktopSize(options.monitorIndex, width, height)) {
        glWindow.requestedWidth = width;
        glWindow.requestedHeight = height;
        glWindow.desktopFullscreen = 1;
        return;
    }
    width = glWindow.requestedWidth;
    height = glWindow.requestedHeight;
}

bool OwnWindowSurface::make(int& width, int& height) {
    glWindow.fullscreen = fullscreenRequested;
    glWindow.frameWanted = 1;
    if (!createGLWindow(glWindow, width, height)) {
        // A run that could not show itself is a failure, not a success.
        showErrorBox("Error Creating OpenGL Window", noWindowStatus);
        programLooping = 0;
        status = noWindowStatus;
        return false;
    }
    return true;
}

SurfaceTurn OwnWindowSurface::takeEvent(bool wait) {
    SDL_Event event;
    if (!takeWindowEvent(glWindow, event, wait)) {
        return SurfaceTurn::idle;
    }
    // Toggle, quit and close request all end here; programLooping tells them apart.
    if (event.type == WM_QUIT) {
        return SurfaceTurn::ended;
    }
    windowProc(event);
    return SurfaceTurn::handled;
}

void OwnWindowSurface::waitForEvent(std::int64_t nanoseconds) {
    waitForQueuedEvent(nanoseconds);
}

int OwnWindowSurface::refreshRate() {
    SDL_DisplayMode mode;
    return SDL_GetWindowDisplayMode(glWindow.window, &mode) == 0 ? mode.refresh_rate : 0;
}

bool OwnWindowSurface::visible() const {
    // The overlay's frames come while it shows, and one more takes it away.
    return glWindow.visible != 0 &&
           (!sceneClock.paused || glWindow.frameWanted != 0 || glWindow.overlay.texture != 0);
}

void OwnWindowSurface::drawOver() {
    if (glWindow.overlay.texture == 0 || glWindow.scene == nullptr) {
        return;
    }
    if (monotonicCounter() >= glWindow.overlayEndNs) {
        releaseTextOverlay(glWindow.overlay);
        return;
    }
    drawTextOverlay(glWindow.overlay, glWindow.scene->viewWidth, glWindow.scene->viewHeight);
}

void OwnWindowSurface::swap() {
    SDL_GL_SwapWindow(glWindow.window);
    glWindow.frameWanted = 0;
}

void OwnWindowSurface::end() {
    // The overlay's texture belongs to the window's context, still current here.
    releaseTextOverlay(glWindow.overlay);
    destroyGLWindow(glWindow);
}
