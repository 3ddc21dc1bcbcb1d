// The visual a window the program makes itself on X11 is drawn on: 8 bits a channel,
// double-buffered, and no depth buffer, since nothing is drawn with the depth test, and on a
// software renderer a framebuffer without one lets the stretch of a reduced frame take the
// driver's fast path.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The visual on the display's default screen, for XFree; null where GLX offers none.
XVisualInfo* chooseFrameVisual(Display* display);
