// The swap-counting library, preloaded (LD_PRELOAD) into a program that swaps its buffers through
// libGL's glXSwapBuffers (glxgears) or libEGL's eglSwapBuffers (Debian's GL screen savers, which
// draw through EGL on X11 and keep a glXSwapBuffers of their own that calls it): each swap is
// passed on to the real function and then counted into the shared file named by
// GLIMMERDALE_SWAP_COUNT_FILE. With GLIMMERDALE_SWAP_PACE set to a rate, a swap
// that comes early is held until its place on a fixed grid of that rate, as a display's refresh
// would hold it; a swap that comes late starts the grid afresh, so that a slow frame is not made
// up for by a burst.
//
// It links neither library: the real functions are found with dlsym(RTLD_NEXT), past this one.
#include <EGL/egl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#include <time.h>

#include <cerrno>
#include <cstdlib>

#include "support/glx_swap_counter.h"
#include "support/sdl_probe_counters.h"

namespace {

SwapCount* count = nullptr;    // the shared file; null when none was asked for
std::int64_t pacePeriod = 0;   // nanoseconds from one swap to the next; 0: no pace
std::int64_t nextSwapDue = 0;  // CLOCK_MONOTONIC when the next swap may return

__attribute__((constructor)) void openCount() {
    if (const char* path = std::getenv(swapCountFileVariable); path != nullptr) {
        count = mapSwapCount(path, false);
    }
    if (const char* pace = std::getenv(swapPaceVariable); pace != nullptr) {
        const double rate = std::atof(pace);
        pacePeriod = rate > 0.0 ? std::int64_t(1e9 / rate) : 0;
    }
}

// Holds a swap that comes early to its place on the grid; now is when it returned from the real
// swap, and the result when it is let go.
std::int64_t holdToPace(std::int64_t now) {
    if (nextSwapDue == 0 || now >= nextSwapDue) {
        nextSwapDue = now + pacePeriod;
        return now;
    }
    const timespec due = {time_t(nextSwapDue / 1000000000), long(nextSwapDue % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
        // Woken early by a signal: the rest of the wait still holds.
    }
    nextSwapDue += pacePeriod;
    return monotonicNs();
}

// After a real swap: held to the pace, then counted.
void swapDone() {
    std::int64_t now = monotonicNs();
    if (pacePeriod > 0) {
        now = holdToPace(now);
    }
    if (count != nullptr) {
        if (count->firstSwapNs == 0) {
            count->firstSwapNs = now;
        }
        count->lastSwapNs = now;
        __atomic_add_fetch(&count->swaps, 1, __ATOMIC_RELEASE);
    }
}

}  // namespace

__attribute__((visibility("default"))) void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static auto real =
        reinterpret_cast<void (*)(Display*, GLXDrawable)>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    real(display, drawable);
    swapDone();
}

__attribute__((visibility("default"))) EGLBoolean eglSwapBuffers(EGLDisplay display,
                                                                 EGLSurface surface) {
    static auto real = reinterpret_cast<EGLBoolean (*)(EGLDisplay, EGLSurface)>(
        dlsym(RTLD_NEXT, "eglSwapBuffers"));
    const EGLBoolean swapped = real(display, surface);
    if (swapped == EGL_TRUE) {
        swapDone();
    }
    return swapped;
}
