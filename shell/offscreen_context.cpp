#include "shell/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace {

bool chooseConfig(EGLDisplay display, int depthBits, EGLConfig& config) {
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             depthBits,
                             EGL_NONE};
    EGLint count = 0;
    return eglChooseConfig(display, wanted, &config, 1, &count) && count >= 1;
}

}  // namespace

bool makeOffscreenContext(OffscreenContext& gl, int width, int height, int depthBits,
                          const char*& reason) {
    gl = {};
    auto platformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = platformDisplay != nullptr ? platformDisplay(EGL_PLATFORM_SURFACELESS_MESA,
                                                                      EGL_DEFAULT_DISPLAY, nullptr)
                                                    : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        reason = "EGL has no surfaceless display here";
        return false;
    }
    EGLConfig config;
    if (!chooseConfig(display, depthBits, config) || !eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(display);
        reason = "EGL offers no OpenGL pbuffer of 8-bit RGBA";
        return false;
    }
    const EGLint profile[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                              EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, profile);
    if (context == EGL_NO_CONTEXT) {
        eglTerminate(display);
        reason = "EGL refused an OpenGL compatibility context";
        return false;
    }
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    if (surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context)) {
        if (surface != EGL_NO_SURFACE) {
            eglDestroySurface(display, surface);
        }
        eglDestroyContext(display, context);
        eglTerminate(display);
        reason = "EGL refused a pbuffer of that size";
        return false;
    }
    gl.display = display;
    gl.context = context;
    gl.surface = surface;
    return true;
}

void releaseOffscreenContext(OffscreenContext& gl) {
    if (gl.display == nullptr) {
        return;
    }
    eglMakeCurrent(gl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(gl.display, gl.surface);
    eglDestroyContext(gl.display, gl.context);
    eglTerminate(gl.display);
    gl = {};
}
