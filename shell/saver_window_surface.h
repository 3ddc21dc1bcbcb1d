// The screen saver shown (Glimmerdale.scr /s): one borderless window over the whole virtual
// screen, every monitor at its own mode, with no cursor, ending as screen savers end, on a key, a
// click, the wheel or a real movement of the mouse. The first report of the pointer (the one a
// new window gets wherever the pointer rests) and a movement of a few pixels, which a desk's
// vibration gives, do not count. No key commands: any key is the user's wish to come back.
#pragma once

#include "shell/surface.h"

struct SDL_Window;
typedef void* SDL_GLContext;  // as SDL declares it: an opaque handle

// Pixels the pointer may stray from where it was first seen before the saver ends.
constexpr int saverPointerSlack = 8;

// Whether a pointer seen at (x, y), first seen at (firstX, firstY), moved beyond the slack.
bool pointerMovedAway(int firstX, int firstY, int x, int y);

class SaverWindowSurface : public Surface {
  public:
    SaverWindowSurface() = default;
    ~SaverWindowSurface() override;

    bool changesDisplayMode() const override { return false; }
    bool prepare(int&) override { return true; }
    int videoRefused() override;
    void firstViewSize(int& width, int& height) override;
    bool make(int& width, int& height) override;
    void showScene(Scene* shown) override { scene = shown; }
    SurfaceTurn takeEvent(bool wait) override;
    void waitForEvent(std::int64_t nanoseconds) override;
    bool visible() const override { return true; }
    int refreshRate() override;
    void swap() override;
    void end() override;
    bool makesAnother() override { return false; }
    void finish() override {}
    int exitStatus() const override { return status; }

  private:
    int left = 0;  // the virtual screen's bounds, pixels
    int top = 0;
    int width = 0;
    int height = 0;
    SDL_Window* window = nullptr;       // the one window over every monitor
    SDL_GLContext glContext = nullptr;  // null while there is none
    Scene* scene = nullptr;             // the scene drawn, owned by the run
    bool pointerSeen = false;           // the pointer's first report came
    int firstX = 0;                     // where it was then, pixels in the window
    int firstY = 0;
    int status = 0;  // 1 when the window could not be made
};
