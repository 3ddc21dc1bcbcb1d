#include "shell/program.h"

#include <SDL.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "effects/create_effect.h"
#include "effects/photo_zoom_effect.h"
#include "imaging/photo_order.h"
#include "imaging/photo_paths.h"
#include "imaging/photo_supply.h"
#include "imaging/photo_texture.h"
#include "imaging/picture_prefetch.h"
#include "imaging/snapshot_writer.h"
#include "scene/random.h"
#include "scene/scene.h"
#include "scene/scene_clock.h"
#include "shell/command_line.h"
#include "shell/frame_pacer.h"
#include "shell/gl_window.h"
#include "shell/own_window_surface.h"
#include "shell/platform.h"
#include "shell/recorder_surface.h"
#include "shell/run_options.h"
#include "shell/run_start.h"
#include "shell/saver_window_surface.h"
#include "shell/scene_turn.h"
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
    if (!application.options->recordPath.empty()) {
        return makeRecorderSurface(*application.options);
    }
    if (application.options->drawIntoForeignWindow) {
        return makeForeignWindowSurface(*application.options);
    }
    if (application.options->startMode == StartMode::Wallpaper) {
        return makeWallpaperSurface(*application.options);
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
    chooseSoftwareRendererThreads(width, height, application.options->renderScale,
                                  application.options->wedgeOnce);
}

// What the run keeps for each view of a surface: its photographs, for the whole run; its scene,
// for each time the surface is made; and, where the surface shows several views at once, what
// the view's scene keeps in the process-wide places (shell/scene_turn.h).
struct RunView {
    std::unique_ptr<PhotoSupply> photos;  // the view's photographs, started in the first context
    std::unique_ptr<Scene> scene;         // while the surface is made
    SceneTurn turn;                       // put in place for the view's frames, of several views
};

// Whether any view is drawn now; a surface of one view is asked as it is.
bool anyViewVisible(Surface& surface, std::vector<RunView>& views) {
    for (std::size_t view = 0; view < views.size(); ++view) {
        int width = 0;
        int height = 0;
        if (views.size() > 1) {
            surface.selectView(int(view), width, height);
        }
        if (surface.visible()) {
            return true;
        }
    }
    return false;
}

// One frame of every view that can be seen, each shown by its own swap, paced as one frame.
void drawViews(Surface& surface, std::vector<RunView>& views, FramePacer& pacer) {
    if (views.size() == 1) {
        drawFrame(surface, *views[0].scene, pacer);
        return;
    }
    const std::int64_t drawStarted = monotonicCounter();
    std::int64_t swapStarted = drawStarted;
    for (std::size_t view = 0; view < views.size(); ++view) {
        int width = 0;
        int height = 0;
        surface.selectView(int(view), width, height);
        if (!surface.visible()) {
            continue;
        }
        RunView& shown = views[view];
        enterSceneTurn(shown.turn);
        shown.scene->draw(mirrorsRequested);
        keepSceneTurn(shown.turn);
        surface.drawOver();
        swapStarted = monotonicCounter();
        surface.swap();
    }
    pacer.frameShown(drawStarted, swapStarted, monotonicCounter());
}

// Every surface's frames: each turn handles one event, or else draws one frame at the pacer's
// time; a surface none of whose views is visible waits for events. The pacer is started for each
// surface, at its display's refresh or the run's lower frame cap.
void runFrames(Surface& surface, std::vector<RunView>& views, const RunOptions& options) {
    FramePacer pacer = {};
    pacer.start(surface.refreshRate(), monotonicCounter());
    pacer.capRate(options.maxFramesPerSecond);
    if (!surface.pacesFrames()) {
        pacer.stop();
    }
    for (;;) {
        SurfaceTurn turn = surface.takeEvent(false);
        if (turn == SurfaceTurn::idle && !anyViewVisible(surface, views)) {
            turn = surface.takeEvent(true);
        }
        if (turn == SurfaceTurn::ended) {
            return;
        }
        // Nothing is drawn into a surface that cannot be seen.
        if (turn == SurfaceTurn::handled || !anyViewVisible(surface, views)) {
            continue;
        }
        std::int64_t wait = pacer.waitBefore(monotonicCounter());
        if (wait > 0) {
            surface.waitForEvent(wait < longestWait ? wait : longestWait);
            continue;
        }
        drawViews(surface, views, pacer);
    }
}

// The user's photographs, found once for every surface of the run and put in the one order
// --order names, shuffled with the program's generator seeded as a scene seeds it by default.
std::vector<std::string> orderedPhotoFiles(const RunOptions& options) {
    if (options.picturePaths.empty()) {
        return {};
    }
    std::vector<std::string> files = findPhotoFiles(options.picturePaths);
    seedRandom(sceneSeed());
    orderPhotoFiles(files, options.photoOrder, nextRandom);
    return files;
}

// The photographs of one view. Without PATHs the supply waits for photographs dropped on the
// window. Each further view begins its turn of the list a view's tiles further on, so that the
// monitors of a wallpaper start with photographs of their own.
std::unique_ptr<PhotoSupply> viewPhotographs(const RunOptions& options,
                                             std::vector<std::string> files, int view) {
    if (options.picturePaths.empty()) {
        return std::make_unique<PhotoSupply>(std::vector<std::string>{}, false);
    }
    if (!files.empty()) {
        const std::size_t shift = std::size_t(view) * photoTileCount % files.size();
        std::rotate(files.begin(), files.begin() + std::ptrdiff_t(shift), files.end());
    }
    return std::make_unique<PhotoSupply>(std::move(files));
}

// Makes the scene of each view of the surface just made, view 0's size given by make.
void makeViewScenes(Surface& surface, std::vector<RunView>& views, int firstWidth, int firstHeight,
                    const RunOptions& options, const std::vector<std::string>& files) {
    views.resize(std::size_t(surface.viewCount() > 0 ? surface.viewCount() : 1));
    for (std::size_t view = 0; view < views.size(); ++view) {
        int width = firstWidth;
        int height = firstHeight;
        if (view > 0) {
            surface.selectView(int(view), width, height);
        }
        RunView& made = views[view];
        if (made.photos == nullptr) {
            made.photos = viewPhotographs(options, files, int(view));
        }
        // The worker prepares textures of the size the first context takes, for the whole run.
        if (!made.photos->started()) {
            made.photos->start(largestPhotoTextureSide());
        }
        made.scene = std::make_unique<Scene>(width, height, createEffect, made.photos.get());
        made.scene->setRenderScale(options.renderScale);
        // Every surface's views are made here, so --wedge-once reaches each of them; the scene
        // still draws every copy wherever the wedge cannot be drawn once.
        made.scene->wedge.chosen = options.wedgeOnce;
        keepSceneTurn(made.turn);
        surface.showScene(made.scene.get());
    }
}

// Each view's scene goes while its own context is current: its textures belong to it.
void releaseViewScenes(Surface& surface, std::vector<RunView>& views) {
    for (std::size_t view = views.size(); view > 0; --view) {
        int width = 0;
        int height = 0;
        if (views.size() > 1) {
            surface.selectView(int(view - 1), width, height);
        }
        surface.showScene(nullptr);
        views[view - 1].scene.reset();
    }
}

}  // namespace

void runSurfaces(Surface& surface, const RunOptions& options) {
    const std::vector<std::string> files = orderedPhotoFiles(options);
    std::vector<RunView> views;
    do {
        int width = 0;
        int height = 0;
        if (!surface.make(width, height)) {
            return;
        }
        makeViewScenes(surface, views, width, height, options, files);
        runFrames(surface, views, options);
        releaseViewScenes(surface, views);
        surface.end();
    } while (surface.makesAnother());
}

bool registerWindowClass(const Application& application) {
    // SDL takes the X11 class name and the Wayland app id from here; a constant of the program,
    // not a setting.
    setenv("SDL_VIDEO_X11_WMCLASS", application.className, 1);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", application.className, 1);
    setPlatformVideoHints();
    // The program's own handlers answer SIGTERM, SIGINT and SIGHUP (shell/termination_signals.h).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Beside SDL's start, which holds the main thread, the stored pictures are decoded on a thread
    // of their own (photographs take their place in a run of PATHs). The decoder reads the
    // environment, and a variable added to it meanwhile could move it under the decoder: the
    // program's own are all set by now, and the thread count for the first view only once the
    // decode has ended.
    const bool storedPictures =
        application.options == nullptr || application.options->picturePaths.empty();
    if (storedPictures) {
        startDecodingStoredPictures();
    }
    const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
    awaitDecodedPictures();
    if (!started) {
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
    if (options.seed >= 0) {
        fixSceneSeed(unsigned(options.seed));
    }
    if (!options.displayName.empty()) {
        useDisplayNamed(options.displayName.c_str());
    }
    if (!choosePlatform(options)) {
        return commandLineMisused;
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
    if (!surface->usesVideoSystem()) {
        runSurfaces(*surface, options);
        surface->finish();
        return surface->exitStatus();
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
