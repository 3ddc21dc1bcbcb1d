// Drawing into another program's window on Windows: the screen saver's preview (/p HWND) in the
// pane of the display settings, or --window-id HWND. The program makes a child window of its own
// over the whole of that window and draws into it through SDL; it ends when that window goes, as
// Windows ends a preview by destroying the pane. P written to the child (the pane's owner may pass
// it on) saves a snapshot, since the pane itself may show nothing of what was drawn.
#pragma once

#include <windows.h>

#include "shell/surface.h"

struct RunOptions;
struct SDL_Window;
typedef void* SDL_GLContext;  // as SDL declares it: an opaque handle

class PreviewSurface : public Surface {
  public:
    explicit PreviewSurface(const RunOptions& options);
    ~PreviewSurface() override;

    bool changesDisplayMode() const override { return false; }
    bool prepare(int& status) override;
    int videoRefused() override;
    void firstViewSize(int& width, int& height) override;
    bool make(int& width, int& height) override;
    void showScene(Scene* shown) override { scene = shown; }
    SurfaceTurn takeEvent(bool wait) override;
    void waitForEvent(std::int64_t nanoseconds) override;
    bool visible() const override { return shown; }
    int refreshRate() override { return 0; }
    void swap() override;
    void end() override;
    bool makesAnother() override { return false; }
    void finish() override {}
    int exitStatus() const override { return status; }

  private:
    bool readParentSize();

    const RunOptions& options;
    HWND parent = nullptr;         // the window drawn in
    HWND child = nullptr;          // the program's window inside it, drawn on
    int width = 0;                 // pixels, the parent's client size as last read
    int height = 0;                // pixels
    bool shown = true;             // the parent is visible: frames are drawn only then
    SDL_Window* window = nullptr;  // SDL's record of the child
    SDL_GLContext glContext = nullptr;
    Scene* scene = nullptr;  // the scene drawn, owned by the run
    int status = 0;          // 1 when the parent was missing or went
};
