#include "shell/gl_window.h"

#include <SDL.h>

#include <cstdint>

#include "imaging/program_icon.h"
#include "scene/scene.h"
#include "shell/display_mode.h"
#include "shell/message_box.h"
#include "shell/platform.h"
#include "shell/run_options.h"

GLWindow* currentGLWindow = nullptr;

namespace {

constexpr const char* glWindowKey = "GLWindow";  // window data under which the record hangs
constexpr int windowedWidthLoss = 8;             // pixels a windowed client area gives up
constexpr int windowedHeightLoss = 64;           // pixels likewise

// Stereo and colour sizes are wishes: SDL turns every attribute into a requirement, so a refused
// stereo visual is asked for again without stereo. No depth buffer: every copy of the wedge lies
// in the plane z = 0 and nothing is drawn with the depth test, and on llvmpipe a framebuffer
// without one lets the stretch of a reduced frame take the driver's fast path.
SDL_Window* createWindowWithContextFormat(const char* title, int x, int y, int width, int height,
                                          Uint32 flags) {
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STEREO, 1);
    SDL_Window* window = SDL_CreateWindow(title, x, y, width, height, flags);
    if (window == nullptr) {
        SDL_GL_SetAttribute(SDL_GL_STEREO, 0);
        window = SDL_CreateWindow(title, x, y, width, height, flags);
    }
    return window;
}

// The task bar and the window switcher show the program's own icon rather than a generic one;
// a missing icon leaves the window manager's own. Decoded for each window: a 64-pixel PNG is a
// fraction of a millisecond.
void giveProgramIcon(SDL_Window* window) {
    ProgramIcon icon;
    if (!decodeProgramIcon(icon)) {
        return;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels, programIconSide, programIconSide, 32,
                                           programIconSide * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface != nullptr) {
        SDL_SetWindowIcon(window, surface);
        SDL_FreeSurface(surface);
    }
}

// Requests SDL queued for the window may still be refused once it is gone (shell/platform.h).
void releaseWindow(GLWindow& record) {
    noteProgramWindowClosing(record.window);
    SDL_DestroyWindow(record.window);
    record.window = nullptr;
    noteProgramWindowDestroyed();
}

// Everything a failed creation made, released in the reverse order of making, each handle nulled
// at once. The cursor comes back at once after a mode change; SDL gives the mode back with the
// window, and no window holds it yet.
bool abandonCreation(GLWindow& record, bool modeChanged) {
    if (record.glContext != nullptr) {
        SDL_GL_DeleteContext(record.glContext);
        record.glContext = nullptr;
    }
    if (record.window != nullptr) {
        if (modeChanged) {
            beforeDesktopModeReturns(record.window);
        }
        releaseWindow(record);
    }
    if (modeChanged) {
        afterDesktopModeReturned();
    }
    if (modeChanged || (record.fullscreen && record.desktopFullscreen)) {
        SDL_ShowCursor(SDL_ENABLE);
    }
    return false;
}

int runDisplayIndex(const GLWindow& record) {
    const RunOptions* options =
        record.application != nullptr ? record.application->options : nullptr;
    return options != nullptr ? options->monitorIndex : 0;
}

// The top-left corner of the run's monitor (--monitor), where every window of the run goes; a
// full-screen window covers the monitor it is placed on.
SDL_Point monitorOrigin(const GLWindow& record) {
    SDL_Rect bounds = {};
    if (SDL_GetDisplayBounds(runDisplayIndex(record), &bounds) != 0) {
        return SDL_Point{0, 0};
    }
    return SDL_Point{bounds.x, bounds.y};
}

}  // namespace

bool createGLWindow(GLWindow& record, int& clientWidth, int& clientHeight) {
    const int width = record.requestedWidth;
    const int height = record.requestedHeight;
    // Drawn at the output's own pixels where the compositor scales windows (shell/platform.h).
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    int windowWidth = width - windowedWidthLoss;
    int windowHeight = height - windowedHeightLoss;
    SDL_DisplayMode chosenMode = {};
    bool modeChanged = false;
    if (record.fullscreen && record.desktopFullscreen) {
        windowWidth = width;
        windowHeight = height;
        SDL_ShowCursor(SDL_DISABLE);
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else if (record.fullscreen) {
        windowWidth = width;
        windowHeight = height;
        if (changeDisplayMode(runDisplayIndex(record), width, height, record.colorBits,
                              chosenMode)) {
            modeChanged = true;
            beforeDisplayModeChange();
            SDL_ShowCursor(SDL_DISABLE);
            flags |= SDL_WINDOW_FULLSCREEN | SDL_WINDOW_ALWAYS_ON_TOP;
        } else {
            // The run goes on after this box; a signal now ends it as a close request would.
            showErrorBox("Mode Switch Failed.\nRunning In Windowed Mode.", 0);
            record.fullscreen = 0;
        }
    }
    if (!record.fullscreen) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    const SDL_Point origin = monitorOrigin(record);
    record.window = createWindowWithContextFormat(record.title, origin.x, origin.y, windowWidth,
                                                  windowHeight, flags);
    if (record.window == nullptr) {
        return abandonCreation(record, modeChanged);
    }
    noteProgramWindowMade(record.window);
    giveProgramIcon(record.window);
    SDL_SetWindowData(record.window, glWindowKey, &record);
    if (modeChanged && !applyDisplayMode(record.window, chosenMode)) {
        return abandonCreation(record, modeChanged);
    }
    record.glContext = SDL_GL_CreateContext(record.window);
    if (record.glContext == nullptr) {
        return abandonCreation(record, modeChanged);
    }
    if (SDL_GL_MakeCurrent(record.window, record.glContext) != 0) {
        return abandonCreation(record, modeChanged);
    }
    // The swap waits for the display where the platform can; the run paces frames always, since
    // a driver may accept the interval and still not wait (shell/frame_pacer.h).
    SDL_GL_SetSwapInterval(1);
    SDL_ShowWindow(record.window);
    record.visible = 1;
    clientWidth = windowWidth;
    clientHeight = windowHeight;
    windowPixels(record.window, clientWidth, clientHeight);
    reshapeScene(clientWidth, clientHeight);
    return true;
}

bool destroyGLWindow(GLWindow& record) {
    if (record.window != nullptr) {
        SDL_GL_MakeCurrent(record.window, nullptr);
        if (record.glContext != nullptr) {
            SDL_GL_DeleteContext(record.glContext);
            record.glContext = nullptr;
        }
        // Destroying a full-screen window gives the desktop its own mode back.
        if (record.fullscreen && !record.desktopFullscreen) {
            beforeDesktopModeReturns(record.window);
        }
        releaseWindow(record);
    }
    if (record.fullscreen) {
        afterDesktopModeReturned();
        SDL_ShowCursor(SDL_ENABLE);
    }
    return true;
}

void windowPixels(SDL_Window* window, int& width, int& height) {
    int points = 0;
    int pointsHigh = 0;
    int pixels = 0;
    int pixelsHigh = 0;
    SDL_GetWindowSize(window, &points, &pointsHigh);
    SDL_GL_GetDrawableSize(window, &pixels, &pixelsHigh);
    if (points <= 0 || pointsHigh <= 0 || (pixels == points && pixelsHigh == pointsHigh)) {
        return;
    }
    width = int((long long)width * pixels / points);
    height = int((long long)height * pixelsHigh / pointsHigh);
}

void reshapeScene(int width, int height) {
    if (currentGLWindow != nullptr && currentGLWindow->scene != nullptr) {
        currentGLWindow->scene->resize(width, height);
    }
}

GLWindow* attachedGLWindow(SDL_Window* window) {
    if (window == nullptr) {
        return nullptr;
    }
    return static_cast<GLWindow*>(SDL_GetWindowData(window, glWindowKey));
}

void releaseWindowAndContext(SDL_Window*& window, SDL_GLContext& glContext) {
    if (glContext != nullptr) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(glContext);
        glContext = nullptr;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
}

void waitForQueuedEvent(std::int64_t nanoseconds) {
    constexpr std::int64_t nanosecondsPerMillisecond = 1000000;
    SDL_WaitEventTimeout(
        nullptr, int((nanoseconds + nanosecondsPerMillisecond - 1) / nanosecondsPerMillisecond));
}
