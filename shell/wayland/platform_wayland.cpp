// The platform seam for Wayland: SDL's Wayland driver, with the window's app id and the
// compositor's idle inhibitor. What only X11 has (the X error policy, the display-mode guard, the
// screen-saver extension, other programs' windows) has nothing here: a full-screen mode on
// Wayland is SDL's emulation, scaled by the compositor, and never changes the output's mode.
#include <SDL.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>

#include "shell/surface.h"
#include "shell/wayland/idle_inhibitor.h"
#include "shell/window_system.h"

namespace {

class WaylandWindowSystem : public WindowSystem {
  public:
    void setVideoHints() override {
        // SDL_VIDEODRIVER in the environment outranks a plain hint; the run has chosen already.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "wayland", SDL_HINT_OVERRIDE);
    }
    // libwayland ends the connection on a protocol error and SDL reports it; nothing to take.
    void takeErrors() override {}
    bool displayReachable() override {
        wl_display* display = wl_display_connect(nullptr);
        if (display == nullptr) {
            return false;
        }
        wl_display_disconnect(display);
        return true;
    }
    void reportNoDisplay() override {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr, "glimmerdale: cannot connect to the Wayland display '%s'\n",
                     name != nullptr && *name != '\0' ? name : "wayland-0");
    }
    void keepDesktopModeSafe() override {}
    void beforeDisplayModeChange() override {}
    void beforeDesktopModeReturns(SDL_Window*) override {}
    void afterDesktopModeReturned() override {}
    void noteWindowMade(SDL_Window*) override {}
    // The inhibitor lives on the window's surface, which goes with the window.
    void noteWindowClosing(SDL_Window*) override { releaseIdleInhibitor(); }
    void noteWindowDestroyed() override {}
    void holdScreenSaverOffFully(SDL_Window* window) override { inhibitIdleOn(window); }
    void allowScreenSaverFully(SDL_Window*) override { releaseIdleInhibitor(); }
    std::unique_ptr<Surface> makeForeignWindowSurface(const RunOptions&) override {
        return nullptr;
    }
};

}  // namespace

WindowSystem& waylandWindowSystem() {
    static WaylandWindowSystem wayland;
    return wayland;
}
