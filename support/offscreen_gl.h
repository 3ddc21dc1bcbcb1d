// An OpenGL compatibility context with no window, on Mesa's surfaceless EGL platform, so that
// drawing code can be tested for real with or without a display.
#pragma once

struct OffscreenGL {
    void* display;  // EGLDisplay
    void* context;  // EGLContext
    void* surface;  // EGLSurface, a pbuffer of the asked size
    int width;      // pixels
    int height;     // pixels
};

// Makes the context current with a pbuffer of width x height (RGBA8, and a depth buffer of that
// many bits; 0 for none, as the program's own windows have).
bool createOffscreenGL(OffscreenGL& gl, int width, int height, int depthBits = 24);
void destroyOffscreenGL(OffscreenGL& gl);
// Makes the context current again, with its pbuffer, after another was.
bool makeOffscreenGLCurrent(const OffscreenGL& gl);
