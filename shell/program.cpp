#include "shell/program.h"

#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <utility>

#include "effects/create_effect.h"
#include "imaging/photo_paths.h"
#include "imaging/photo_supply.h"
#include "imaging/photo_texture.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "scene/scene_clock.h"
#include "shell/command_line.h"
#include "shell/display_mode_guard.h"
#include "shell/foreign_window.h"
#include "shell/gl_window.h"
#include "shell/message_box.h"
#include "shell/program_events.h"
#include "shell/run_options.h"
#include "shell/run_start.h"
#include "shell/software_threads.h"
#include "shell/termination_signals.h"
#include "shell/window_proc.h"
#include "shell/x_errors.h"

void* programInstance = nullptr;
int programLooping = 0;
int fullscreenRequested = 0;

namespace {

constexpr int classNotRegisteredStatus = -1;  // exit status without a video system
constexpr int noWindowStatus = 1;             // exit status when a window cannot be made
constexpr int signalCheckMilliseconds = 100;  // longest wait before a signal is looked for

// Waits for any event; false when a termination signal came first. The signal does not wake
// SDL's wait when it comes to another thread, so the wait is cut into short ones.
bool waitForEvent(SDL_Event& event) {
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
        const bool taken = wait ? waitForEvent(event) : SDL_PollEvent(&event) != 0;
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

// Blocks until an event arrives or the next frame is due; the event stays queued.
void waitForFrame(std::int64_t nanoseconds) {
    int milliseconds = int((nanoseconds + 999999) / 1000000);
    SDL_WaitEventTimeout(nullptr, milliseconds);
}

// Each turn handles one event, or else draws one frame; a minimised window waits for events.
void runMessagePump(GLWindow& record) {
    SDL_Event event;
    for (;;) {
        bool taken = takeWindowEvent(record, event, false);
        if (!taken && !record.visible) {
            taken = takeWindowEvent(record, event, true);
        }
        if (taken) {
            // Toggle, quit and close request all end here; programLooping tells them apart.
            if (event.type == WM_QUIT) {
                return;
            }
            windowProc(event);
            continue;
        }
        std::int64_t wait = record.pacer.waitBefore(monotonicCounter());
        if (wait > 0) {
            waitForFrame(wait);
            continue;
        }
        drawFrame(record);
    }
}

// The start-up question decides unless the command line already answered it.
bool startsFullscreen(const RunOptions& options) {
    // Desktop full screen takes its size once the video system runs (startAtDesktopSize).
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

// --desktop: full screen at the monitor's own size, so no mode is changed; F1 gives the window
// that a full-screen start of that size gives.
void startAtDesktopSize(GLWindow& record, int displayIndex) {
    int width = 0;
    int height = 0;
    if (desktopSize(displayIndex, width, height)) {
        record.requestedWidth = width;
        record.requestedHeight = height;
        record.desktopFullscreen = 1;
    }
}

bool noDisplay = false;  // the X11 display could not be opened, so no box can be shown either

// Mesa's software renderer reads its thread count when the GL library loads, before the first
// window; that window has the requested size, or the desktop's for --desktop.
void chooseThreadsForTheFirstWindow(const RunOptions& options) {
    int width = currentGLWindow->requestedWidth;
    int height = currentGLWindow->requestedHeight;
    if (options.startMode == StartMode::Desktop) {
        desktopSize(options.displayIndex, width, height);
    }
    chooseSoftwareRendererThreads(width, height, options.renderScale);
}

}  // namespace

bool registerWindowClass(const Application& application) {
    // SDL takes the X11 class name from here; a constant of the program, not a setting.
    setenv("SDL_VIDEO_X11_WMCLASS", application.className, 1);
    // The program is for an X11 desktop. Without one SDL would fall back to an offscreen driver,
    // and the run would draw, unseen and out of reach of the keys, until killed; SDL_VIDEODRIVER
    // in the environment outranks a plain hint, so this one overrides.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // The program's own handlers answer SIGTERM, SIGINT and SIGHUP (shell/termination_signals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL keeps the X error handler it finds and puts it back as it quits, before it closes its
    // connections; a refusal still unread on one (its late wake-up to the window just closed) is
    // read then. The handler it finds is the program's, so that refusal is passed over too, and
    // the program's replaces SDL's own once it runs.
    endRunOnXErrors();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (!displayReachable()) {
            noDisplay = true;
            reportNoDisplay();
            return false;
        }
        showErrorBox("RegisterClassEx Failed!", classNotRegisteredStatus);
        return false;
    }
    endRunOnXErrors();
    chooseThreadsForTheFirstWindow(*application.options);
    // Loaded once for the run: a refused stereo visual would otherwise unload the GL library and
    // the next attempt load it all over again.
    SDL_GL_LoadLibrary(nullptr);
    if (!registerProgramEvents()) {
        SDL_GL_UnloadLibrary();
        SDL_Quit();
        showErrorBox("RegisterClassEx Failed!", classNotRegisteredStatus);
        return false;
    }
    // Commands act on key codes; no characters are made from them.
    SDL_StopTextInput();
    // SDL keeps the screen saver and the display's power-off away while a window is shown; the
    // window procedure allows them again while it is minimised or hidden.
    SDL_DisableScreenSaver();
    return true;
}

void unregisterWindowClass(const Application&) {
    // Balances the load in registerWindowClass; SDL_Quit would leave that one loaded.
    SDL_GL_UnloadLibrary();
    SDL_Quit();
}

void terminateApplication(GLWindow& record) {
    postWindowEvent(record, WM_QUIT);
    programLooping = 0;
}

void requestFullscreenToggle(GLWindow& record) {
    postWindowEvent(record, WM_TOGGLEFULLSCREEN);
}

void drawFrame(GLWindow& record) {
    const std::int64_t drawStarted = monotonicCounter();
    record.scene->draw(mirrorsRequested);
    const std::int64_t swapStarted = monotonicCounter();
    SDL_GL_SwapWindow(record.window);
    record.pacer.frameShown(drawStarted, swapStarted, monotonicCounter());
}

int runProgram(const RunOptions& options) {
    if (options.drawIntoForeignWindow) {
        return runInForeignWindow(options);
    }
    static Application application;
    static GLWindow glWindow;
    // First of all, while the process is alone: the helper must not inherit threads or windows.
    startDisplayModeGuard();
    catchTerminationSignals();
    nameProgramToTheDesktop();
    // A monitor that is not there is a wrong option, told before any box or window opens.
    if (options.displayIndex != 0 && !checkDisplayIndex(options.displayIndex)) {
        return commandLineMisused;
    }
    currentGLWindow = &glWindow;
    application.instance = programInstance;
    application.className = "OpenGL";
    application.options = &options;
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
    if (!registerWindowClass(application)) {
        if (!noDisplay) {
            showErrorBox("Error Registering Window Class!", classNotRegisteredStatus);
        }
        return classNotRegisteredStatus;
    }
    if (options.startMode == StartMode::Desktop) {
        startAtDesktopSize(glWindow, options.displayIndex);
    }
    // The user's photographs serve every window of the run, in one order, shuffled by the
    // program's generator seeded as a scene seeds it; the worker that prepares them starts once
    // the first window's context can tell the texture side.
    std::unique_ptr<PhotoSupply> photos;
    if (!options.picturePaths.empty()) {
        std::vector<std::string> files = findPhotoFiles(options.picturePaths);
        seedRandom(unsigned(std::time(nullptr) % 256));
        shufflePhotoFiles(files, nextRandom);
        photos = std::make_unique<PhotoSupply>(std::move(files));
    }
    int status = 0;
    programLooping = 1;
    fullscreenRequested = glWindow.fullscreen;
    while (programLooping) {
        glWindow.fullscreen = fullscreenRequested;
        int clientWidth = 0;
        int clientHeight = 0;
        if (!createGLWindow(glWindow, clientWidth, clientHeight)) {
            // A run that could not show itself is a failure, not a success.
            showErrorBox("Error Creating OpenGL Window", noWindowStatus);
            programLooping = 0;
            status = noWindowStatus;
            break;
        }
        if (photos != nullptr && !photos->started()) {
            photos->start(largestPhotoTextureSide());
        }
        glWindow.scene =
            std::make_unique<Scene>(clientWidth, clientHeight, createEffect, photos.get());
        glWindow.scene->setRenderScale(options.renderScale);
        runMessagePump(glWindow);
        // Released while the window's context is current: the scene's textures belong to it.
        glWindow.scene.reset();
        destroyGLWindow(glWindow);
    }
    unregisterWindowClass(application);
    return status;
}
