// A GL context that draws into memory and needs no display: Mesa's surfaceless EGL platform with
// a pbuffer of the view's size, for the recorder, which runs where no window system is, and for
// the tests that draw for real without one.
#pragma once

struct OffscreenContext {
    void* display;  // EGLDisplay
    void* context;  // EGLContext
    void* surface;  // EGLSurface: the pbuffer drawn into
};

// Makes a compatibility-profile context with an RGBA8 pbuffer of width x height and a depth buffer
// of depthBits (0 for none, as the program's windows have) and makes it current. False with
// nothing left made and the reason in reason.
bool makeOffscreenContext(OffscreenContext& gl, int width, int height, int depthBits,
                          const char*& reason);
void releaseOffscreenContext(OffscreenContext& gl);
