// A GL window of the test's own that shows a known number of frames and ends: `swap_frames glx N`
// swaps through libGL's glXSwapBuffers, as glxgears does, `swap_frames egl N` through libEGL's
// eglSwapBuffers on the X display, as Debian's GL screen savers do. Each frame is cleared to
// another grey, so that every swap has something new to show. Exits 0 once all were shown.
#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int windowSize = 64;  // pixels, each way

// The window takes the visual and depth the caller's GL setup chose, which may differ from the
// root window's, so it needs a colormap made for that same visual; with an inherited one the X
// server could refuse the window.
Window makeWindow(Display* display, Visual* visual, int depth) {
    XSetWindowAttributes attributes = {};
    attributes.colormap = XCreateColormap(display, DefaultRootWindow(display), visual, AllocNone);
    Window window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, windowSize, windowSize,
                                  0, depth, InputOutput, visual, CWColormap, &attributes);
    XMapWindow(display, window);
    // Waits until the server has handled the requests above, so the window exists before GLX or
    // EGL draws to it.
    XSync(display, False);
    return window;
}

// Needs a current GL context. Frame 7 gives 0.7, frame 9 gives 0.9 and frame 10 is back at 0.0, so
// neighbouring frames differ even where the cycle wraps.
void clearFrame(int frame) {
    const float grey = float(frame % 10) / 10.0f;
    glClearColor(grey, grey, grey, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool showThroughGlx(Display* display, int frames) {
    // The first two names stand alone, GLX_RED_SIZE takes a minimum, and None ends the list.
    // Without a double-buffered visual, glXSwapBuffers would have no effect.
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (visual == nullptr) {
        return false;
    }
    const Window window = makeWindow(display, visual->visual, visual->depth);
    GLXContext context = glXCreateContext(display, visual, nullptr, True);
    // Freed only now, since both the window and the context are made from it.
    XFree(visual);
    if (context == nullptr || !glXMakeCurrent(display, window, context)) {
        return false;
    }
    for (int frame = 0; frame < frames; ++frame) {
        clearFrame(frame);
        glXSwapBuffers(display, window);
    }
    glXMakeCurrent(display, None, nullptr);
    glXDestroyContext(display, context);
    return true;
}

bool showThroughEgl(Display* display, int frames) {
    EGLDisplay egl = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(display));
    // EGL starts out bound to OpenGL ES; without eglBindAPI the context below would not be a
    // desktop GL one.
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr) ||
        !eglBindAPI(EGL_OPENGL_API)) {
        return false;
    }
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,   EGL_RED_SIZE,   8,
                             EGL_NONE};
    EGLConfig config = nullptr;
    EGLint found = 0;
    EGLint visualId = 0;
    // eglChooseConfig also succeeds when nothing matches, so the number found is checked as well.
    if (!eglChooseConfig(egl, wanted, &config, 1, &found) || found < 1 ||
        !eglGetConfigAttrib(egl, config, EGL_NATIVE_VISUAL_ID, &visualId)) {
        return false;
    }
    XVisualInfo pattern = {};
    // The window must have the visual that belongs to the config, or no surface can be made for
    // it.
    pattern.visualid = VisualID(visualId);
    int matches = 0;
    XVisualInfo* visual = XGetVisualInfo(display, VisualIDMask, &pattern, &matches);
    if (visual == nullptr) {
        return false;
    }
    const Window window = makeWindow(display, visual->visual, visual->depth);
    XFree(visual);
    EGLSurface surface = eglCreateWindowSurface(egl, config, window, nullptr);
    EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, nullptr);
    if (surface == EGL_NO_SURFACE || context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(egl, surface, surface, context)) {
        return false;
    }
    for (int frame = 0; frame < frames; ++frame) {
        clearFrame(frame);
        // Unlike glXSwapBuffers, this call reports failure, and one failed swap ends the run as
        // not shown.
        if (!eglSwapBuffers(egl, surface)) {
            return false;
        }
    }
    // A context or surface that is still current would outlive its destroy call, so both are
    // released first.
    eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(egl, context);
    eglDestroySurface(egl, surface);
    eglTerminate(egl);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "glx") != 0 && std::strcmp(argv[1], "egl") != 0)) {
        std::fprintf(stderr, "usage: swap_frames glx|egl FRAMES\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "swap_frames: no display\n");
        return 1;
    }
    // A count of 0 still sets up the window and context, but swaps nothing and counts as shown.
    const int frames = std::atoi(argv[2]);
    const bool shown = std::strcmp(argv[1], "glx") == 0 ? showThroughGlx(display, frames)
                                                        : showThroughEgl(display, frames);
    // Closing the connection also destroys the window, which neither path does itself.
    XCloseDisplay(display);
    if (!shown) {
        std::fprintf(stderr, "swap_frames: no GL window through %s\n", argv[1]);
        return 1;
    }
    return 0;
}
