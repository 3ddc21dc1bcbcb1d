// The start that the end-to-end tests of the program's own window share: the program started
// under the probe, the start-up question answered, its window waited for at the size asked with
// the keyboard, and the picture in it seen to move on.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "support/probed_run.h"
#include "support/program_session.h"
#include "support/rgb_image.h"

struct WindowWanted {
    int width = 0;              // client area, pixels
    int height = 0;             // client area, pixels
    bool coversScreen = false;  // full screen: the client area at the screen's top-left corner
    Window previous = 0;        // the window before a switch, which the one wanted is not
};

// Waits for the program's window "Glimmerdale" as wanted, with the keyboard: a key typed before
// the window has it is lost on a loaded machine. A full-screen window is framed for a moment
// before the window manager makes it cover the screen, so that is waited for too. The window, or
// 0 when none came in time; place is where it was last seen either way.
Window waitForProgramWindow(XSession& session, const WindowWanted& wanted, WindowPlace& place,
                            double seconds);

struct ShownWindow {
    Window window = 0;    // the program's window; 0 when it did not show and draw as wanted
    WindowPlace place;    // where it is, or was last seen
    std::string failure;  // the step that failed and what was seen; empty when all went well
};

// The program, just started, answers its start-up question with answer ("Return" is Yes,
// "Escape" No; null when the arguments leave no question), shows its window as wanted and draws.
ShownWindow showWindow(XSession& session, ProbedRun& probed, const char* answer,
                       const WindowWanted& wanted);
// Starts the build's program with the arguments, then as showWindow.
ShownWindow startAndShowWindow(XSession& session, ProbedRun& probed,
                               const std::vector<std::string>& arguments, const char* answer,
                               const WindowWanted& wanted);

// Takes snapshots with P, named snap_SIZE_N.png from N = 1 on (SIZE as "632_x_576"), until one
// comes while the frame it holds is still the one on the screen: the window is captured as soon
// as the program has taken the key, and no frame was shown from before the key until then. The
// snapshot holds the frame shown when the key was taken, however long it then takes to write, so
// a run paced slowly (--max-fps 1) gives that on most tries. True with both pictures; false after
// eight tries.
bool snapshotBesideTheScreen(XSession& session, ProbedRun& probed, Window window,
                             const std::string& size, RgbImage& snapshot, RgbImage& screen);

// Why the window does not carry the program's identity on the desktop, or "" when it does: its
// class (name and class) the StartupWMClass of the menu entry, and its icon the installed 64-pixel
// icon, pixel for pixel, both read from the sources in sourceDirectory.
std::string desktopIdentityFault(XSession& session, Window window,
                                 const std::string& sourceDirectory);
