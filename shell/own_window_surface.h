// The program's own window as the run's surface: full screen at 1024 x 768 with a changed display
// mode, desktop full screen, or a window, as the start-up question or the command line says, one
// window after another while F1 switches between them. Its events reach the window procedure
// (shell/window_proc.h); its records are the entry's one Application and GLWindow.
#pragma once

#include "shell/gl_window.h"
#include "shell/program_events.h"
#include "shell/surface.h"

struct RunOptions;

class OwnWindowSurface : public Surface {
  public:
    // The run's record of the program; its options and class name serve every window.
    explicit OwnWindowSurface(Application& application);
    ~OwnWindowSurface() override;

    bool changesDisplayMode() const override { return true; }
    bool prepare(int& status) override;
    int videoRefused() override;
    void firstViewSize(int& width, int& height) override;
    bool make(int& width, int& height) override;
    void showScene(Scene* scene) override { glWindow.scene = scene; }
    SurfaceTurn takeEvent(bool wait) override;
    void waitForEvent(std::int64_t nanoseconds) override;
    // While the scene is paused a frame is drawn only when something changed what it shows.
    bool visible() const override;
    int refreshRate() override;
    void drawOver() override;
    void swap() override;
    void end() override;
    bool makesAnother() override { return programLooping != 0; }
    void finish() override {}
    int exitStatus() const override { return status; }

  private:
    Application& application;
    const RunOptions& options;
    GLWindow glWindow = {};  // the one window record, remade for each window
    int status = 0;          // 1 once a window could not be made
};
