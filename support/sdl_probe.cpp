// The SDL probe, preloaded into the running program (LD_PRELOAD): it wraps the SDL calls that
// make and destroy windows and GL contexts, show message boxes, hand out events and swap buffers,
// and the GL call that names textures, and counts them into the shared counters file. Every wrapper
// passes its call on unchanged to the real function.
//
// It does not link SDL: the real functions are found with dlsym(RTLD_NEXT), so it works with
// whatever the program itself linked.
#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstdlib>

#include "support/sdl_probe_counters.h"

namespace {

ProbeCounters* counters = nullptr;  // the shared file; null when none was asked for

template <typename Function>
Function realFunction(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void openProbe() {
    const char* path = std::getenv(probeFileVariable);
    if (path != nullptr) {
        counters = mapProbeCounters(path, false);
    }
    if (counters != nullptr) {
        counters->loadedNs = monotonicNs();
    }
}

// A window of the program's own, or one it draws in as a guest: both count as a window made, for
// the start-up figures.
SDL_Window* countWindowMade(SDL_Window* window) {
    if (counters != nullptr && window != nullptr) {
        if (counters->windowsCreated == 0) {
            counters->firstWindowEndNs = monotonicNs();
        }
        ++counters->windowsCreated;
        counters->largestTextureName = 0;
    }
    return window;
}

// An event the program has just taken from the queue: a key press or a minimise is counted when
// the program sees it, which is when it can act on it, not when the server sent it.
void countEventTaken(const SDL_Event* event) {
    if (counters == nullptr || event == nullptr) {
        return;
    }
    if (event->type == SDL_KEYDOWN) {
        // The time first, so that a watcher that sees the count sees the time of that key too.
        __atomic_store_n(&counters->lastKeyTakenNs, monotonicNs(), __ATOMIC_RELEASE);
        __atomic_add_fetch(&counters->keysTaken, 1, __ATOMIC_RELEASE);
    } else if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_MINIMIZED) {
        __atomic_add_fetch(&counters->minimisesTaken, 1, __ATOMIC_RELEASE);
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int SDL_PollEvent(SDL_Event* event) {
    static auto real = realFunction<int (*)(SDL_Event*)>("SDL_PollEvent");
    const int taken = real(event);
    if (taken == 1) {
        countEventTaken(event);
    }
    return taken;
}

__attribute__((visibility("default"))) int SDL_WaitEventTimeout(SDL_Event* event, int timeout) {
    static auto real = realFunction<int (*)(SDL_Event*, int)>("SDL_WaitEventTimeout");
    const int taken = real(event, timeout);
    if (taken == 1) {
        countEventTaken(event);
    }
    return taken;
}

__attribute__((visibility("default"))) int SDL_WaitEvent(SDL_Event* event) {
    static auto real = realFunction<int (*)(SDL_Event*)>("SDL_WaitEvent");
    const int taken = real(event);
    if (taken == 1) {
        countEventTaken(event);
    }
    return taken;
}

__attribute__((visibility("default"))) int SDL_ShowMessageBox(const SDL_MessageBoxData* data,
                                                              int* buttonId) {
    static auto real = realFunction<int (*)(const SDL_MessageBoxData*, int*)>("SDL_ShowMessageBox");
    std::int64_t start = monotonicNs();
    int result = real(data, buttonId);
    if (counters != nullptr) {
        if (counters->messageBoxes == 0) {
            counters->firstMessageBoxEndNs = monotonicNs();
        }
        ++counters->messageBoxes;
        if (counters->frames == 0) {
            counters->messageBoxNs += monotonicNs() - start;
        }
    }
    return result;
}

__attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
    static auto real = realFunction<void (*)(SDL_Window*)>("SDL_GL_SwapWindow");
    if (counters != nullptr && counters->frames == 0) {
        counters->firstFrameStartNs = monotonicNs();
    }
    real(window);
    if (counters != nullptr) {
        if (counters->frames == 0) {
            counters->firstFrameEndNs = monotonicNs();
        }
        __atomic_add_fetch(&counters->frames, 1, __ATOMIC_RELEASE);
    }
}

__attribute__((visibility("default"))) SDL_Window* SDL_CreateWindow(const char* title, int x, int y,
                                                                    int w, int h, Uint32 flags) {
    static auto real =
        realFunction<SDL_Window* (*)(const char*, int, int, int, int, Uint32)>("SDL_CreateWindow");
    return countWindowMade(real(title, x, y, w, h, flags));
}

__attribute__((visibility("default"))) SDL_Window* SDL_CreateWindowFrom(const void* data) {
    static auto real = realFunction<SDL_Window* (*)(const void*)>("SDL_CreateWindowFrom");
    return countWindowMade(real(data));
}

__attribute__((visibility("default"))) void SDL_DestroyWindow(SDL_Window* window) {
    static auto real = realFunction<void (*)(SDL_Window*)>("SDL_DestroyWindow");
    if (counters != nullptr && window != nullptr) {
        ++counters->windowsDestroyed;
        if (counters->contextsCreated > counters->contextsDeleted) {
            ++counters->windowsOutlivedByContext;
        }
    }
    real(window);
}

__attribute__((visibility("default"))) SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
    static auto real = realFunction<SDL_GLContext (*)(SDL_Window*)>("SDL_GL_CreateContext");
    SDL_GLContext context = real(window);
    if (counters != nullptr && context != nullptr) {
        if (counters->contextsCreated == 0) {
            counters->firstContextEndNs = monotonicNs();
        }
        ++counters->contextsCreated;
    }
    return context;
}

__attribute__((visibility("default"))) void SDL_GL_DeleteContext(SDL_GLContext context) {
    static auto real = realFunction<void (*)(SDL_GLContext)>("SDL_GL_DeleteContext");
    if (counters != nullptr && context != nullptr) {
        ++counters->contextsDeleted;
    }
    real(context);
}

__attribute__((visibility("default"))) void glGenTextures(GLsizei count, GLuint* names) {
    static auto real = realFunction<void (*)(GLsizei, GLuint*)>("glGenTextures");
    real(count, names);
    if (counters != nullptr) {
        for (GLsizei i = 0; i < count; ++i) {
            if (std::int64_t(names[i]) > counters->largestTextureName) {
                counters->largestTextureName = names[i];
            }
            if (std::int64_t(names[i]) > counters->largestTextureEver) {
                counters->largestTextureEver = names[i];
            }
        }
    }
}

// A reduced frame and the wedge drawn once each draw through a framebuffer object of their own.
__attribute__((visibility("default"))) void glGenFramebuffers(GLsizei count, GLuint* names) {
    static auto real = realFunction<void (*)(GLsizei, GLuint*)>("glGenFramebuffers");
    real(count, names);
    if (counters != nullptr) {
        counters->framebuffersMade += count;
    }
}

}  // extern "C"
