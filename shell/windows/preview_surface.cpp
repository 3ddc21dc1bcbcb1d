#include "shell/windows/preview_surface.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>

#include "imaging/snapshot.h"
#include "scene/scene.h"
#include "shell/gl_window.h"
#include "shell/run_options.h"
#include "shell/termination_signals.h"

namespace {

constexpr int parentMissing = 1;             // exit status when the window named none
constexpr int hiddenWaitMilliseconds = 100;  // how often a hidden parent is looked at again
const wchar_t childClass[] = L"GlimmerdalePreview";

// The child's class: its own device context, as OpenGL wants, and no background of its own, so
// that nothing is painted between the frames. SDL takes the child's messages over once it knows
// the window.
bool registerChildClass() {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = childClass;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

PreviewSurface::PreviewSurface(const RunOptions& options)
    : options(options), parent(reinterpret_cast<HWND>(std::uintptr_t(options.foreignWindowId))) {}

PreviewSurface::~PreviewSurface() {
    end();
}

bool PreviewSurface::readParentSize() {
    RECT client = {};
    if (!GetClientRect(parent, &client)) {
        return false;
    }
    const int newWidth = int(client.right - client.left);
    const int newHeight = int(client.bottom - client.top);
    const bool changed = newWidth != width || newHeight != height;
    width = newWidth;
    height = newHeight;
    return changed;
}

bool PreviewSurface::prepare(int& exitStatus) {
    if (!IsWindow(parent)) {
        std::fprintf(stderr, "glimmerdale: there is no window %lu to draw in\n",
                     options.foreignWindowId);
        exitStatus = parentMissing;
        return false;
    }
    readParentSize();
    shown = IsWindowVisible(parent) != 0;
    return true;
}

int PreviewSurface::videoRefused() {
    std::fprintf(stderr, "glimmerdale: cannot start the video system: %s\n", SDL_GetError());
    return classNotRegisteredStatus;
}

void PreviewSurface::firstViewSize(int& viewWidth, int& viewHeight) {
    viewWidth = width;
    viewHeight = height;
}

bool PreviewSurface::make(int& viewWidth, int& viewHeight) {
    status = parentMissing;
    if (!registerChildClass()) {
        std::fprintf(stderr, "glimmerdale: cannot register the preview's window class\n");
        return false;
    }
    // Disabled: the keys and the pointer stay with the pane's owner.
    child = CreateWindowExW(0, childClass, L"Glimmerdale", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0,
                            0, width > 0 ? width : 1, height > 0 ? height : 1, parent, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    if (child == nullptr) {
        std::fprintf(stderr, "glimmerdale: cannot make a window inside window %lu\n",
                     options.foreignWindowId);
        return false;
    }
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    window = SDL_CreateWindowFrom(child);
    if (window != nullptr) {
        glContext = SDL_GL_CreateContext(window);
    }
    if (glContext == nullptr) {
        std::fprintf(stderr, "glimmerdale: cannot draw into window %lu: %s\n",
                     options.foreignWindowId, SDL_GetError());
        end();
        return false;
    }
    SDL_GL_SetSwapInterval(1);
    status = 0;
    viewWidth = width;
    viewHeight = height;
    return true;
}

// The pane's owner ends the preview by destroying the pane; Windows says nothing to the program,
// so the pane is looked at every turn. A P that reaches the child saves a snapshot.
SurfaceTurn PreviewSurface::takeEvent(bool wait) {
    if (wait) {
        SDL_WaitEventTimeout(nullptr, hiddenWaitMilliseconds);
    }
    if (takeTerminationRequest()) {
        return SurfaceTurn::ended;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            return SurfaceTurn::ended;
        }
        if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_p && scene != nullptr &&
            !event.key.repeat) {
            scene->redrawAtLastReading(mirrorsRequested);
            saveSnapshot(scene->viewWidth, scene->viewHeight, options.snapshotDirectory);
        }
    }
    // The pane's going is how a preview ends: a success.
    if (!IsWindow(parent)) {
        return SurfaceTurn::ended;
    }
    shown = IsWindowVisible(parent) != 0;
    if (readParentSize()) {
        MoveWindow(child, 0, 0, width > 0 ? width : 1, height > 0 ? height : 1, FALSE);
        if (scene != nullptr) {
            scene->resize(width, height);
        }
    }
    return SurfaceTurn::idle;
}

void PreviewSurface::waitForEvent(std::int64_t nanoseconds) {
    waitForQueuedEvent(nanoseconds);
}

void PreviewSurface::swap() {
    SDL_GL_SwapWindow(window);
}

void PreviewSurface::end() {
    releaseWindowAndContext(window, glContext);
    if (child != nullptr) {
        // Gone already when the parent went.
        if (IsWindow(child)) {
            DestroyWindow(child);
        }
        child = nullptr;
    }
}
