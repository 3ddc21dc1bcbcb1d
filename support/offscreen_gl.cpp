#include "support/offscreen_gl.h"

#include <EGL/egl.h>

#include "shell/offscreen_context.h"

bool createOffscreenGL(OffscreenGL& gl, int width, int height, int depthBits) {
    gl = {};
    const char* reason = "";
    OffscreenContext made;
    if (!makeOffscreenContext(made, width, height, depthBits, reason)) {
        return false;
    }
    gl.display = made.display;
    gl.context = made.context;
    gl.surface = made.surface;
    gl.width = width;
    gl.height = height;
    return true;
}

bool makeOffscreenGLCurrent(const OffscreenGL& gl) {
    return gl.display != nullptr && eglMakeCurrent(gl.display, gl.surface, gl.surface, gl.context);
}

void destroyOffscreenGL(OffscreenGL& gl) {
    OffscreenContext made = {gl.display, gl.context, gl.surface};
    releaseOffscreenContext(made);
    gl = {};
}
