// A Wayland session for the end-to-end tests: sway on its headless backend, with one output of the
// test's size and scale, run as an unprivileged user (sway refuses root; as root the tests use the
// user nobody) with a runtime folder of its own. The program and the helpers that drive it run as
// that user too, so that they reach the compositor's socket: grim takes screenshots, wtype types
// through the compositor's virtual-keyboard protocol, swaymsg reads the compositor's own view of
// its windows. Everything started here runs in a process group of its own and is ended by it.
#pragma once

#include <string>
#include <vector>

#include "support/program_session.h"
#include "support/rgb_image.h"

class WaylandSession {
  public:
    WaylandSession() = default;
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // The tools a session needs that are not found on PATH, separated by spaces; empty when all
    // are.
    static std::string missingTools();
    // Starts sway with an output of width x height (its mode) at scale, and a keyboard held on the
    // seat for the keys typed later. Logs go into logDirectory.
    bool start(const std::string& logDirectory, int width, int height, int scale = 1);
    // Ends the compositor and everything the session holds; the destructor does it too.
    void stop();

    // Gives the session's user the folder, so that the program run as that user may write there.
    bool lendFolder(const std::string& path) const;
    // Starts the command as the session's user in directory, with WAYLAND_DISPLAY naming the
    // session and DISPLAY as given (unset when empty), the other variables set as given
    // ("NAME=value"); output to logPath.
    bool startClient(ChildProcess& child, const std::vector<std::string>& command,
                     const std::string& directory, const std::string& logPath,
                     const std::string& x11Display = "",
                     const std::vector<std::string>& variables = {}) const;
    // Runs a client command to its end; true when it exits with 0.
    bool runClient(const std::vector<std::string>& command, const std::string& logPath = "") const;

    // Types the key (an XKB key name: "p", "Escape", "F1") into the window with the focus.
    bool typeKey(const std::string& key);
    // The whole output as on the screen, through grim.
    bool screenshot(RgbImage& image) const;
    // The compositor's view of the window whose app id is appId, as sway's tree tells it with its
    // spaces taken out ("\"fullscreen_mode\":1", "\"inhibit_idle\":true"); empty when no window
    // has that app id.
    std::string windowNode(const std::string& appId) const;
    // Waits until the node of the window with appId holds every one of the fields.
    bool waitForWindowNode(const std::string& appId, const std::vector<std::string>& fields,
                           double seconds) const;

    std::string socketName;  // WAYLAND_DISPLAY of the session
    std::string runtimeDirectory;

  private:
    // Starts the keyboard held on the seat, which types F24 as it comes.
    bool holdKeyboard();
    std::string logDirectory;
    ChildProcess compositor;
    ChildProcess heldKeyboard;  // a virtual keyboard kept on the seat for the whole session
};
