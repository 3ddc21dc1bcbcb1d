// Implements the run in a foreign window: SDL draws with OpenGL into the window named by its id
// (SDL_CreateWindowFrom, the context on the window's own visual), while a second X connection of
// the program's own watches that window, since SDL reports neither the size changes nor the end
// of a window it did not make. Not here: keys, snapshots, the display mode, the cursor.
#include "shell/foreign_window.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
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
#include "shell/frame_pacer.h"
#include "shell/run_options.h"
#include "shell/termination_signals.h"

namespace {

constexpr std::int64_t longestWait = 50000000;  // ns the pump waits at most before it looks again
constexpr std::int64_t nanosecondsPerMillisecond = 1000000;

Window watchedWindow = 0;        // the foreign window, for the X error handler
bool watchedWindowLost = false;  // an X request failed on that window: it is gone

// X errors are reported on whatever request met them, often long after; one on the watched
// window means it has gone, and the pump ends the run. SDL would otherwise end the process on
// the first failed swap, with Xlib's message.
int noteWindowErrors(Display*, XErrorEvent* error) {
    if (error->resourceid == watchedWindow) {
        watchedWindowLost = true;
    }
    return 0;
}

// Without a display server nothing more can happen; Xlib does not come back from this handler.
int endWithoutDisplay(Display*) {
    static const char message[] = "glimmerdale: the connection to the display server was lost\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    _exit(foreignWindowMissing);
}

void installXErrorHandlers() {
    XSetErrorHandler(noteWindowErrors);
    XSetIOErrorHandler(endWithoutDisplay);
}

struct WindowWatch {
    Display* display = nullptr;  // the watching connection
    Window window = 0;           // the foreign window
    int width = 0;               // pixels, as last reported
    int height = 0;              // pixels
    bool destroyed = false;      // the window's owner destroyed it
};

// Opens the watch and checks that the id names a window that can be drawn in. False with the
// reason told when it names none.
bool startWatch(WindowWatch& watch, unsigned long windowId) {
    watch.display = XOpenDisplay(nullptr);
    if (watch.display == nullptr) {
        std::fprintf(stderr, "glimmerdale: cannot open the display\n");
        return false;
    }
    watch.window = windowId != 0 ? Window(windowId) : DefaultRootWindow(watch.display);
    watchedWindow = watch.window;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(watch.display, watch.window, &attributes)) {
        std::fprintf(stderr, "glimmerdale: there is no window 0x%lx on this display\n",
                     (unsigned long)watch.window);
        return false;
    }
    if (attributes.c_class == InputOnly) {
        std::fprintf(stderr, "glimmerdale: window 0x%lx is input only and cannot be drawn in\n",
                     (unsigned long)watch.window);
        return false;
    }
    watch.width = attributes.width;
    watch.height = attributes.height;
    // StructureNotify is shared between clients: the owner keeps its own events.
    XSelectInput(watch.display, watch.window, StructureNotifyMask);
    XSync(watch.display, False);
    if (watchedWindowLost) {
        std::fprintf(stderr, "glimmerdale: window 0x%lx was destroyed\n",
                     (unsigned long)watch.window);
        return false;
    }
    return true;
}

void stopWatch(WindowWatch& watch) {
    if (watch.display != nullptr) {
        XCloseDisplay(watch.display);
        watch.display = nullptr;
    }
}

// Takes every waiting report about the window; true when its size changed.
bool readWatch(WindowWatch& watch) {
    bool resized = false;
    while (XPending(watch.display) > 0) {
        XEvent event;
        XNextEvent(watch.display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == watch.window &&
            (event.xconfigure.width != watch.width || event.xconfigure.height != watch.height)) {
            watch.width = event.xconfigure.width;
            watch.height = event.xconfigure.height;
            resized = true;
        } else if (event.type == DestroyNotify && event.xdestroywindow.window == watch.window) {
            watch.destroyed = true;
        }
    }
    return resized;
}

struct ForeignSurface {
    SDL_Window* window = nullptr;       // SDL's record of the foreign window
    SDL_GLContext glContext = nullptr;  // on the window's own visual
    FramePacer pacer = {};              // paces frames at the refresh, or at the frame cap
};

bool createSurface(ForeignSurface& surface, Window window, int maxFramesPerSecond) {
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    surface.window = SDL_CreateWindowFrom(reinterpret_cast<void*>(std::uintptr_t(window)));
    if (surface.window == nullptr) {
        return false;
    }
    surface.glContext = SDL_GL_CreateContext(surface.window);
    if (surface.glContext == nullptr) {
        SDL_DestroyWindow(surface.window);
        surface.window = nullptr;
        return false;
    }
    // As in a window of the program's own: the swap waits where it can, the pump paces always,
    // and a frame cap below the refresh has the pump wait too (shell/frame_pacer.h).
    SDL_GL_SetSwapInterval(1);
    SDL_DisplayMode mode = {};
    const int refreshRate = SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
    surface.pacer.start(refreshRate, monotonicCounter());
    surface.pacer.capRate(maxFramesPerSecond);
    return true;
}

void destroySurface(ForeignSurface& surface) {
    SDL_GL_MakeCurrent(surface.window, nullptr);
    SDL_GL_DeleteContext(surface.glContext);
    surface.glContext = nullptr;
    // SDL leaves a window it did not make where it is.
    SDL_DestroyWindow(surface.window);
    surface.window = nullptr;
}

// SIGTERM, SIGINT and SIGHUP, or SDL's own quit; nothing else that SDL reports concerns this run.
bool quitRequested() {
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

int runPump(ForeignSurface& surface, WindowWatch& watch, Scene& scene) {
    for (;;) {
        if (quitRequested()) {
            return foreignRunEnded;
        }
        if (readWatch(watch)) {
            scene.resize(watch.width, watch.height);
        }
        if (watch.destroyed || watchedWindowLost) {
            std::fprintf(stderr, "glimmerdale: window 0x%lx was destroyed\n",
                         (unsigned long)watch.window);
            return foreignWindowMissing;
        }
        std::int64_t wait = surface.pacer.waitBefore(monotonicCounter());
        if (wait > 0) {
            wait = wait < longestWait ? wait : longestWait;
            SDL_WaitEventTimeout(
                nullptr, int((wait + nanosecondsPerMillisecond - 1) / nanosecondsPerMillisecond));
            continue;
        }
        const std::int64_t drawStarted = monotonicCounter();
        scene.draw(mirrorsRequested);
        const std::int64_t swapStarted = monotonicCounter();
        SDL_GL_SwapWindow(surface.window);
        surface.pacer.frameShown(drawStarted, swapStarted, monotonicCounter());
    }
}

}  // namespace

int runInForeignWindow(const RunOptions& options) {
    // The daemon ends the module with SIGTERM, answered like a close request in a window.
    catchTerminationSignals();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A write to a display server that has gone must end the run through Xlib's I/O error, not
    // kill it with a signal.
    signal(SIGPIPE, SIG_IGN);
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
    // The program is the screen saver here: an inhibit sent from inside would wake the screen.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // SDL puts back the handlers it found as it quits, before its connections close and read the
    // server's last refusals: the handlers it finds are these.
    installXErrorHandlers();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "glimmerdale: cannot start the video system: %s\n", SDL_GetError());
        return -1;
    }
    installXErrorHandlers();
    WindowWatch watch;
    ForeignSurface surface;
    int status = foreignWindowMissing;
    if (startWatch(watch, options.foreignWindowId)) {
        if (createSurface(surface, watch.window, options.maxFramesPerSecond)) {
            // The user's photographs, as in a window of the program's own.
            std::unique_ptr<PhotoSupply> photos;
            if (!options.picturePaths.empty()) {
                std::vector<std::string> files = findPhotoFiles(options.picturePaths);
                seedRandom(unsigned(std::time(nullptr) % 256));
                shufflePhotoFiles(files, nextRandom);
                photos = std::make_unique<PhotoSupply>(std::move(files));
                photos->start(largestPhotoTextureSide());
            }
            auto scene =
                std::make_unique<Scene>(watch.width, watch.height, createEffect, photos.get());
            scene->setRenderScale(options.renderScale);
            status = runPump(surface, watch, *scene);
            // Released while the context is current: the scene's textures belong to it.
            scene.reset();
            destroySurface(surface);
        } else {
            std::fprintf(stderr, "glimmerdale: cannot draw into window 0x%lx: %s\n",
                         (unsigned long)watch.window, SDL_GetError());
        }
    }
    stopWatch(watch);
    SDL_Quit();
    return status;
}
