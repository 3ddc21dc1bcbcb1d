// The run's choices, made once by the entry from the command line and read by the shell. With
// every field at its default the run is the plain program: the start-up question, the built-in
// pictures, snapshots in the current directory.
#pragma once

#include <string>
#include <vector>

#include "imaging/photo_order.h"

// How the run gets its window. Ask: the start-up question decides between full screen and window.
enum class StartMode { Ask, Fullscreen, Window, Desktop };

struct RunOptions {
    StartMode startMode = StartMode::Ask;  // how the first window is chosen
    int monitorIndex = 0;                  // SDL display index for every window of the run
    std::string displayName;               // the X display to connect to; empty: $DISPLAY
    int maxFramesPerSecond = 0;            // 0: pace at the display's refresh only
    std::string snapshotDirectory;         // empty: the current directory
    bool drawIntoForeignWindow = false;  // --root / --window-id: a window the program does not own
    unsigned long foreignWindowId = 0;   // X11 window id; 0 with the flag set: the root window
    float renderScale = 0.0f;            // 0: automatic; otherwise 0.25 to 1
    std::vector<std::string> picturePaths;  // user photos and folders; empty: the built-in pictures
    PhotoOrder photoOrder = PhotoOrder::Shuffle;  // the order the photographs are shown in
    bool screenSaverShown = false;  // the Windows screen saver's /s: every monitor, ends on input
};
