// Which of SDL's video drivers the run shows on, told from the session it finds: X11 where an X11
// display is offered, as SDL 2's own order has it, Wayland where only a Wayland display is or the
// user asks for it. Pure: the environment's values are its parameters.
#pragma once

enum class VideoDriver { x11, wayland };

struct SessionDisplays {
    const char* askedDriver;     // SDL_VIDEODRIVER, or null
    const char* x11Display;      // DISPLAY, or null
    const char* waylandDisplay;  // WAYLAND_DISPLAY, or null
};

// The driver for the run. A draw into another program's window (needsX11) takes X11 wherever the
// session offers it, since the window it names is an X11 one. An asked driver that shows nothing
// (offscreen, dummy) or that the program does not run on is passed over for the session's own.
VideoDriver chooseVideoDriver(const SessionDisplays& session, bool needsX11);

// SDL's name of the driver.
const char* videoDriverName(VideoDriver driver);
