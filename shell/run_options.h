// The run's choices, made once by the entry from the command line and read by the shell. With
// every field at its default the run is the plain program: the start-up question, the built-in
// pictures, snapshots in the current directory.
#pragma once

#include <string>
#include <vector>

#include "imaging/photo_order.h"

// How the run gets its window. Ask: the start-up question decides between full screen and window.
// Wallpaper: a window of the desktop's own behind every other, on each monitor.
enum class StartMode { Ask, Fullscreen, Window, Desktop, Wallpaper };

// A recording's frame, pixels.
struct FrameSize {
    int width;
    int height;
};

struct RunOptions {
    StartMode startMode = StartMode::Ask;  // how the first window is chosen
    int monitorIndex = 0;                  // SDL display index for every window of the run
    std::string displayName;               // the X display to connect to; empty: $DISPLAY
    int maxFramesPerSecond = 0;            // 0: pace at the display's refresh only
    std::string snapshotDirectory;         // empty: the current directory
    bool drawIntoForeignWindow = false;  // --root / --window-id: a window the program does not own
    unsigned long foreignWindowId = 0;   // X11 window id; 0 with the flag set: the root window
    float renderScale = 0.0f;            // 0: automatic; otherwise 0.25 to 1
    bool wedgeOnce = false;  // draw the unique wedge once and copy it, where the view is whole
    std::vector<std::string> picturePaths;  // user photos and folders; empty: the built-in pictures
    PhotoOrder photoOrder = PhotoOrder::Shuffle;  // the order the photographs are shown in
    std::string recordPath;  // --record: drawn offscreen into this file; empty: on a display
    FrameSize recordSize = {1920, 1080};  // the recording's frame
    int recordFramesPerSecond = 30;
    int recordSeconds = 60;  // of video
    int recordQuality = -1;  // constant rate factor, 0 best; -1: the codec's default
    int seed = -1;  // the scenes' and the shuffle's seed; -1: from the clock, new for each run
    bool screenSaverShown = false;  // the Windows screen saver's /s: every monitor, ends on input
};
