// Drawing into a window the program does not own: the one a screen-saver daemon made for it, the
// root window, or any window named by its X11 id. The program only draws there: no question, no
// display mode, no cursor, no keys of its own (the window's owner has the input), and the screen
// saver stays allowed, since in this mode the program is the screen saver.
//
// It draws into a child window of its own, kept at the foreign window's size, made on a
// double-buffered visual without depth: the foreign window's own visual is its owner's choice
// (a daemon's carries a depth buffer), and on a software renderer a framebuffer without one is
// what lets the stretch of a reduced frame take the driver's fast path. A second X connection of
// the program's own makes that child and watches the foreign window, since SDL reports neither
// the size changes nor the end of a window it did not make.
#pragma once

#include <X11/Xlib.h>

#include "shell/surface.h"

struct RunOptions;
struct SDL_Window;
typedef void* SDL_GLContext;  // as SDL declares it: an opaque handle

// Exit statuses of a run in a foreign window.
constexpr int foreignRunEnded = 0;       // SIGTERM, SIGINT or SIGHUP: the owner is done with it
constexpr int foreignWindowMissing = 1;  // the window named none, or was destroyed under it

class ForeignWindowSurface : public Surface {
  public:
    explicit ForeignWindowSurface(const RunOptions& options);
    ~ForeignWindowSurface() override;

    bool changesDisplayMode() const override { return false; }
    bool prepare(int& status) override;
    int videoRefused() override;
    void firstViewSize(int& width, int& height) override;
    bool make(int& width, int& height) override;
    void showScene(Scene* shown) override { scene = shown; }
    SurfaceTurn takeEvent(bool wait) override;
    void waitForEvent(std::int64_t nanoseconds) override;
    bool visible() const override { return viewable; }
    int refreshRate() override;
    void swap() override;
    void end() override;
    bool makesAnother() override { return false; }
    void finish() override;
    int exitStatus() const override { return status; }

  private:
    bool readWatch();
    bool makeChild();

    const RunOptions& options;
    Display* watch = nullptr;           // the program's own connection: the child and the watch
    Window foreign = 0;                 // the window drawn in
    Window child = 0;                   // the program's window inside it, drawn on
    Colormap childColormap = 0;         // of the child's visual
    int width = 0;                      // pixels, the foreign window's size as last reported
    int height = 0;                     // pixels
    bool destroyed = false;             // the window's owner destroyed it
    bool viewable = true;               // the window is mapped: frames are drawn only then
    SDL_Window* window = nullptr;       // SDL's record of the child
    SDL_GLContext glContext = nullptr;  // on the child's visual
    Scene* scene = nullptr;             // follows the window's size
    int status = foreignWindowMissing;  // the run's exit status
};
