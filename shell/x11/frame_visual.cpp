/*
 * Has GLX pick the visual that the surfaces create their windows and colormaps with.
 */
#include "shell/x11/frame_visual.h"

#include <GL/glx.h>

XVisualInfo* chooseFrameVisual(Display* display) {
    // Each 8 is a minimum, while a 0 only prefers visuals without that buffer, so the one returned
    // may still have it.
    int attributes[] = {GLX_RGBA,
                        GLX_DOUBLEBUFFER,
                        GLX_RED_SIZE,
                        8,
                        GLX_GREEN_SIZE,
                        8,
                        GLX_BLUE_SIZE,
                        8,
                        GLX_DEPTH_SIZE,
                        0,
                        GLX_STENCIL_SIZE,
                        0,
                        None};
    return glXChooseVisual(display, DefaultScreen(display), attributes);
}
