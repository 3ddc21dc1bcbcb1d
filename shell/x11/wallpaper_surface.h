// The kaleidoscope as the desktop's live wallpaper (--wallpaper): one window on each monitor, at
// that monitor's place and size, each a view with a scene and photographs of its own. Each window
// is of the desktop type, below every other window, on every workspace, in no task bar or pager,
// and never takes the keyboard focus: keys and clicks go on to the desktop. The screen saver stays
// allowed, and comes on as usual.
//
// A wallpaper is light: it paces at wallpaperFrameRate unless --max-fps says otherwise, and draws
// nothing in a window that is fully covered (a maximised or full-screen window over it), nor at
// all while the screen saver is on; the run then sleeps on the watch instead of drawing.
//
// The program makes the windows itself on a second X connection, the watch, which sets their
// properties before they are mapped and hears what SDL does not report: that a window is fully
// covered (VisibilityNotify) and that the screen saver came on or went (the screen-saver
// extension). SDL draws in them as in a foreign window, each with a GL context of its own, since a
// scene keeps its view's projection in its context.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

#include "shell/surface.h"

struct RunOptions;
struct SDL_Window;
typedef void* SDL_GLContext;  // as SDL declares it: an opaque handle

constexpr int wallpaperFrameRate = 30;  // frames a second without --max-fps

// Exit statuses of a wallpaper run.
constexpr int wallpaperEnded = 0;       // SIGTERM, SIGINT or SIGHUP: the session is done with it
constexpr int wallpaperWindowLost = 1;  // a window could not be made, or was destroyed under it

class WallpaperSurface : public Surface {
  public:
    explicit WallpaperSurface(const RunOptions& options);
    ~WallpaperSurface() override;

    bool changesDisplayMode() const override { return false; }
    bool prepare(int& status) override;
    int videoRefused() override;
    void firstViewSize(int& width, int& height) override;
    bool make(int& width, int& height) override;
    int viewCount() const override { return int(monitors.size()); }
    void selectView(int view, int& width, int& height) override;
    void showScene(Scene*) override {}
    SurfaceTurn takeEvent(bool wait) override;
    void waitForEvent(std::int64_t nanoseconds) override;
    bool visible() const override;
    int refreshRate() override;
    void swap() override;
    void end() override;
    bool makesAnother() override { return false; }
    void finish() override;
    int exitStatus() const override { return status; }

  private:
    // The window on one monitor.
    struct MonitorWindow {
        int x = 0;  // the monitor's top-left corner on the screen, pixels
        int y = 0;
        int width = 0;  // the monitor's size, pixels
        int height = 0;
        Window window = 0;                  // made by the watch
        SDL_Window* sdlWindow = nullptr;    // SDL's record of it
        SDL_GLContext glContext = nullptr;  // the view's own
        bool covered = false;               // fully obscured by other windows
        bool mapped = false;                // shown by the server
    };

    bool makeMonitorWindow(MonitorWindow& monitor, XVisualInfo* visual);
    void readWatch();

    const RunOptions& options;
    Display* watch = nullptr;             // the program's own connection: the windows and the watch
    Colormap colormap = 0;                // of the windows' visual
    int saverEvents = -1;                 // the screen-saver extension's first event; -1: none
    bool saverOn = false;                 // the screen saver shows: nothing is drawn
    bool lost = false;                    // a window was destroyed under the run
    std::vector<MonitorWindow> monitors;  // one for each monitor, in SDL's order
    int selected = 0;                     // the view whose context is current
    int status = wallpaperWindowLost;     // the run's exit status
};
