// What the program's one run draws on: its own window, another program's window, and whatever
// surface comes next. The run (shell/program.cpp) sets up once and drives any surface through
// this contract with one frame loop; a surface is one file that implements it, and the run
// chooses it in one place (makeRunSurface in shell/program.cpp).
#pragma once

#include <cstdint>

struct Scene;

constexpr int classNotRegisteredStatus = -1;  // exit status of a run without a video system

// What the run does after a surface has taken an event.
enum class SurfaceTurn {
    idle,     // no event was waiting: a frame may be drawn
    handled,  // an event was handled; the next may be waiting already
    ended,    // the surface is done: the scene goes and the surface ends
};

class Surface {
  public:
    virtual ~Surface() = default;

    // Whether the run starts the video system (SDL's, and through it the window system's) for the
    // surface; one that draws into memory, the recorder, needs none and runs without a display.
    virtual bool usesVideoSystem() const { return true; }
    // Whether the surface may change the display's mode: the run then starts the guard that gives
    // the desktop its mode back however the run ends, first of all, while the process is alone.
    virtual bool changesDisplayMode() const = 0;
    // Before the video system starts: what the surface must settle first (the start-up question,
    // a window to watch) and the hints it needs. False ends the run with status.
    virtual bool prepare(int& status) = 0;
    // The video system could not start: the surface tells the user in its own way; the status.
    virtual int videoRefused() = 0;
    // Once the video system runs: the size of the first view, pixels, which the software
    // renderer's threads are chosen for before the GL library loads.
    virtual void firstViewSize(int& width, int& height) = 0;

    // Makes the surface with its GL context current on this thread; width and height are the
    // view's size in pixels. False when it cannot be made: nothing made is left, the reason is
    // told, and exitStatus says what the run ends with.
    virtual bool make(int& width, int& height) = 0;
    // How many views the surface shows at once, each with a scene, photographs and frames of its
    // own (a wallpaper: one on each monitor); known once make has made them. Most show one.
    virtual int viewCount() const { return 1; }
    // Makes the view (0 to viewCount() - 1) the one whose GL context is current and that
    // showScene, visible, drawOver and swap speak of, and gives its size in pixels. make leaves
    // view 0 selected; a surface of one view has nothing to select.
    virtual void selectView(int /*view*/, int& /*width*/, int& /*height*/) {}
    // The scene drawn on the surface from now on (size changes and commands reach it), or null
    // before it goes.
    virtual void showScene(Scene* scene) = 0;
    // Takes the next waiting event, if any, and handles it; with wait, waits for one first.
    virtual SurfaceTurn takeEvent(bool wait) = 0;
    // Blocks until an event may be waiting or the time is up.
    virtual void waitForEvent(std::int64_t nanoseconds) = 0;
    // Whether frames are drawn now: not while the surface is minimised or hidden.
    virtual bool visible() const = 0;
    // The display's refresh in Hz; 0 where it does not say.
    virtual int refreshRate() = 0;
    // Whether the run paces the frames to the display's refresh or --max-fps; a surface no one
    // watches as it draws (the recorder) takes each frame as soon as the one before is done.
    virtual bool pacesFrames() const { return true; }
    // Lays what the surface shows over the scene (the program's own window: the names and keys
    // that I shows) onto the frame just drawn, before it is shown; most surfaces lay nothing.
    virtual void drawOver() {}
    // Shows the frame just drawn.
    virtual void swap() = 0;
    // Releases what make made; the scene has gone already, while the context was current.
    virtual void end() = 0;
    // After end: whether the run makes the surface again (the switch between full screen and a
    // window makes a new window).
    virtual bool makesAnother() = 0;
    // After the last end: releases what prepare and the video system's start made.
    virtual void finish() = 0;
    // The run's exit status once it has ended.
    virtual int exitStatus() const = 0;
};
