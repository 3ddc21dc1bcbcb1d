#include "shell/x11/gl_driver_preload.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include <thread>

namespace {

struct DriverPreload {
    std::thread loader;
    Display* display = nullptr;  // the loader's own connection, kept while SDL's video runs
};

DriverPreload preload;

void loadDriver() {
    // Xlib is thread safe from its start (libX11 1.8 calls XInitThreads itself), and the
    // connection is this thread's alone until it is joined.
    Display* display = XOpenDisplay(nullptr);
    if (display != nullptr) {
        glXQueryExtensionsString(display, DefaultScreen(display));
    }
    preload.display = display;
}

}  // namespace

void startPreloadingGLDriver() {
    if (preload.loader.joinable() || preload.display != nullptr) {
        return;
    }
    preload.loader = std::thread(loadDriver);
}

void awaitPreloadedGLDriver() {
    if (preload.loader.joinable()) {
        preload.loader.join();
    }
}

void releasePreloadedGLDriver() {
    awaitPreloadedGLDriver();
    if (preload.display != nullptr) {
        XCloseDisplay(preload.display);
        preload.display = nullptr;
    }
}
