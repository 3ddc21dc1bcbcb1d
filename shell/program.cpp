#include "shell/program.h"

#include <SDL.h>

#include <ctime>
#include <memory>
#include <utility>

#include "effects/create_effect.h"
#include "imaging/photo_order.h"
#include "imaging/photo_paths.h"
#include "imaging/photo_supply.h"
#include "imaging/photo_texture.h"
#include "imaging/snapshot_writer.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "scene/scene_clock.h"
#include "shell/frame_pacer.h"
#include "shell/gl_window.h"
#include "shell/own_window_surface.h"
#include "shell/platform.h"
#include "shell/run_options.h"
#include "shell/run_start.h"
#include "shell/saver_window_surface.h"
#include "shell/software_threads.h"
#include "shell/surface.h"
#include "shell/termination_signals.h"

void* programInstance = nullptr;

namespace {

// The longest the loop waits before it looks again: a surface whose watch SDL does not see, and a
// termination signal that does not wake SDL's wait, are answered within it.
constexpr std::int64_t longestWait = 50000000;  // ns

// The one place that chooses what the run draws on.
std::unique_ptr<Surface> makeRunSurface(Application& application) {
    if (application.options->drawIntoForeignWindow) {
        return makeForeignWindowSurface(*application.options);
    }
    if (application.options->screenSaverShown) {
        return std::make_unique<SaverWindowSurface>();
    }
    return std::make_unique<OwnWindowSurface>(application);
}

// Mesa's software renderer reads its thread count when the GL library loads, before the first
// view; that view has the surface's first size.
void chooseThreadsForTheFirstView(const Application& application) {
    if (application.surface == nullptr || application.options == nullptr) {
        return;
    }
    int width = 0;
    int height = 0;
    application.surface->firstViewSize(width, height);
    chooseSoftwareRendererThreads(width, height, application.options->renderScale);
}

// Every surface's frames: each turn handles one event, or else draws one frame at the pacer's
// time; a surface that is not visible waits for events. The pacer is started for each surface,
// at its display's refresh or the run's lower frame cap.
void runFrames(Surface& surface, Scene& scene, const RunOptions& options) {
    FramePacer pacer = {};
    pacer.start(surface.refreshRate(), monotonicCounter());
    pacer.capRate(options.maxFramesPerSecond);
    for (;;) {
        SurfaceTurn turn = surface.takeEvent(false);
        if (turn == SurfaceTurn::idle && !surface.visible()) {
            turn = surface.takeEvent(true);
        }
        if (turn == SurfaceTurn::ended) {
            return;
        }
        // Nothing is drawn into a surface that cannot be seen.
        if (turn == SurfaceTurn::handled || !surface.visible()) {
            continue;
        }
        std::int64_t wait = pacer.waitBefore(monotonicCounter());
        if (wait > 0) {
            surface.waitForEvent(wait < longestWait ? wait : longestWait);
            continue;
        }
        drawFrame(surface, scene, pacer);
    }
}

// The user's photographs serve every surface of the run, in one order: the one --order names,
// shuffled once with the program's generator seeded as a scene seeds it by default. Without PATHs
// the supply waits for photographs dropped on the window.
std::unique_ptr<PhotoSupply> findPhotographs(const RunOptions& options) {
    if (options.picturePaths.empty()) {
        return std::make_unique<PhotoSupply>(std::vector<std::string>{}, false);
    }
    std::vector<std::string> files = findPhotoFiles(options.picturePaths);
    seedRandom(unsigned(std::time(nullptr) % 256));
    orderPhotoFiles(files, options.photoOrder, nextRandom);
    return std::make_unique<PhotoSupply>(std::move(files));
}

}  // namespace

void runSurfaces(Surface& surface, const RunOptions& options) {
    std::unique_ptr<PhotoSupply> photos = findPhotographs(options);
    do {
        int width = 0;
        int height = 0;
        if (!surface.make(width, height)) {
            return;
        }
        // The worker prepares textures of the size the first context takes, for the whole run.
        if (photos != nullptr && !photos->started()) {
            photos->start(largestPhotoTextureSide());
        }
        auto scene = std::make_unique<Scene>(width, height, createEffect, photos.get());
        scene->setRenderScale(options.renderScale);
        surface.showScene(scene.get());
        runFrames(surface, *scene, options);
        surface.showScene(nullptr);
        // Released while the surface's context is current: the scene's textures belong to it.
        scene.reset();
        surface.end();
    } while (surface.makesAnother());
}

bool registerWindowClass(const Application& application) {
    // SDL takes the X11 class name from here; a constant of the program, not a setting.
    setenv("SDL_VIDEO_X11_WMCLASS", application.className, 1);
    setPlatformVideoHints();
    // The program's own handlers answer SIGTERM, SIGINT and SIGHUP (shell/termination_signals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    takePlatformErrors();
    chooseThreadsForTheFirstView(application);
    // Loaded once for the run: a refused stereo visual would otherwise unload the GL library and
    // the next attempt load it all over again.
    SDL_GL_LoadLibrary(nullptr);
    if (!registerProgramEvents()) {
        SDL_GL_UnloadLibrary();
        SDL_Quit();
        return false;
    }
    // Commands act on key codes; no characters are made from them.
    SDL_StopTextInput();
    return true;
}

void unregisterWindowClass(const Application&) {
    // Balances the load in registerWindowClass; SDL_Quit would leave that one loaded.
    SDL_GL_UnloadLibrary();
    SDL_Quit();
}

void drawFrame(Surface& surface, Scene& scene, FramePacer& pacer) {
    const std::int64_t drawStarted = monotonicCounter();
    scene.draw(mirrorsRequested);
    surface.drawOver();
    const std::int64_t swapStarted = monotonicCounter();
    surface.swap();
    pacer.frameShown(drawStarted, swapStarted, monotonicCounter());
}

int runProgram(const RunOptions& options) {
    if (!options.displayName.empty()) {
        useDisplayNamed(options.displayName.c_str());
    }
    SnapshotWriter snapshots;
    Application application = {};
    application.instance = programInstance;
    application.snapshots = &snapshots;
    application.className = programWindowClass;
    application.options = &options;
    std::unique_ptr<Surface> surface = makeRunSurface(application);
    application.surface = surface.get();
    // First of all, while the process is alone: the helper must not inherit threads or windows.
    if (surface->changesDisplayMode()) {
        keepDesktopModeSafe();
    }
    catchTerminationSignals();
    nameProgramToTheDesktop();
    // The error policy holds from the surface's first word to the server on.
    setPlatformVideoHints();
    int status = 0;
    if (!surface->prepare(status)) {
        return status;
    }
    if (!registerWindowClass(application)) {
        // Without a display no box can be shown either: one line says so.
        if (!displayReachable()) {
            reportNoDisplay();
            return classNotRegisteredStatus;
        }
        return surface->videoRefused();
    }
    runSurfaces(*surface, options);
    surface->finish();
    unregisterWindowClass(application);
    return surface->exitStatus();
}
