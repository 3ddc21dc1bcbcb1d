// Running the real program end to end: a display server of its own with a window manager, the
// program started in a directory of the test's choosing, driven by xdotool and read with Xlib
// and /proc. Everything started here runs in a process group of its own and is ended by it.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/rgb_image.h"

// An empty folder "glimmerdale_NAME_PID" in the temporary directory, made afresh, for a run or a
// test's logs; a '/' in name (a parameterised test's) becomes '_'. Its path.
std::string freshTempDirectory(std::string name);

// Polls until the condition holds or the time is up; the only way these tests wait.
bool waitUntil(const std::function<bool()>& condition, double seconds);

struct ChildProcess {
    pid_t pid = 0;        // leader of its own process group; 0 when none
    int exitStatus = -1;  // once it ended: the status it exited with, or -1 after a signal
    bool ended = false;
};

// Starts the command in a new session and process group, in directory, with DISPLAY set to
// display, or without DISPLAY when it is empty. Output goes to logPath.
bool startChild(ChildProcess& child, const std::vector<std::string>& command,
                const std::string& directory, const std::string& display,
                const std::string& logPath);
// Waits for the child to end; false when it is still running after the time.
bool waitForExit(ChildProcess& child, double seconds);
// Ends the child's whole process group, politely first.
void stopChild(ChildProcess& child);

// Runs a command to completion (xdotool); true when it exits with 0.
bool runCommand(const std::vector<std::string>& command, const std::string& display);

struct WindowPlace {
    int x = 0;  // client area's top-left corner on the screen, pixels
    int y = 0;
    int width = 0;  // client area, pixels
    int height = 0;
    int frameX = 0;  // outermost window around the client (the frame), on the screen
    int frameY = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

class XSession {
  public:
    XSession() = default;
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // An Xvfb of 1024 x 768 at 24 bits on a free display, with openbox managing it; screen
    // (WxHxD) and further server options make another.
    bool start(const std::string& logDirectory, const std::string& screen = "1024x768x24",
               const std::vector<std::string>& serverOptions = {});
    // Two monitors of width x height side by side, SDL displays 0 and 1, on Xorg's dummy driver
    // (which knows 1024 x 768 and 1368 x 768, among others); the second also lists 1024 x 768.
    bool startWithTwoMonitors(const std::string& logDirectory, int width = 1024, int height = 768);
    // Monitors (RandR CRTCs) that show a mode now.
    int activeMonitors();
    // The screen's size and where each monitor that shows a mode sits on it, as
    // "WxH: WxH+X+Y WxH+X+Y", monitors in the server's order.
    std::string monitorLayout();
    // Adds a mode of that size to the screen's output, beside the one it has.
    bool addDisplayMode(int width, int height);
    // The size of the mode the screen shows now, pixels.
    bool displayMode(int& width, int& height);

    // The client window whose name is exactly name, or 0.
    Window findWindow(const std::string& name);
    Window waitForWindow(const std::string& name, double seconds);
    // Waits for the message box of that title and answers it with the key, until it has gone.
    bool answerBox(const std::string& title, const char* key, double seconds);
    // Waits for the box of that title and closes it as its close button in the window manager's
    // frame does (_NET_CLOSE_WINDOW), until it has gone.
    bool closeBox(const std::string& title, double seconds);
    bool windowPlace(Window window, WindowPlace& place);
    // Keys typed go to this window.
    bool hasFocus(Window window);
    std::string windowClass(Window window);
    // The window's first icon in _NET_WM_ICON: its size and its pixels as 0xAARRGGBB, rows from
    // the top. False when it has none.
    bool windowIcon(Window window, int& width, int& height, std::vector<std::uint32_t>& argb);
    // The window's pixels as on the screen.
    bool capture(Window window, RgbImage& image);
    // A rectangle of the screen, pixels.
    bool captureScreen(int x, int y, int width, int height, RgbImage& image);
    // Waits until the picture in the window has moved on from the one it first shows.
    bool drawingGoesOn(Window window, double seconds);
    // The cursor shown where the pointer is has no visible pixel.
    bool cursorHidden();

    bool xdotool(const std::vector<std::string>& arguments);

    // An ordinary window of the test's own, as another program's would be: named, 320 x 240 and
    // framed by the window manager, or full screen (the window manager makes it so as it maps it).
    Window showOrdinaryWindow(const std::string& name, bool fullscreen);

    // The resources the server holds for every connection of the process, counted by their
    // type's name ("COLORMAP", "WINDOW", ...), through the X-Resource extension.
    bool clientResources(pid_t pid, std::map<std::string, long>& counts);

    // Lets the screen saver start after that many seconds without input.
    void setScreenSaverTimeout(int seconds);
    // Whether the screen saver is showing, and for how long there has been no input.
    bool screenSaverState(bool& on, unsigned long& idleMilliseconds);

    std::string displayName;  // ":N"
    Display* display = nullptr;

  private:
    // Starts the server command (which gets -displayfd) and openbox on it.
    bool startServer(const std::string& logDirectory, std::vector<std::string> command,
                     const std::string& serverLog);
    ChildProcess server;
    ChildProcess windowManager;
};

// The processor time a process has used so far, user and system, seconds.
double processorSeconds(pid_t pid);

// The program under test, started from the build folder into its own directory.
struct ProgramRun {
    ChildProcess process;
    std::string directory;  // current directory of the program, made by start
    std::string log;        // its standard output and error

    // Starts the program with the arguments in a fresh directory named after name.
    bool start(const XSession& session, const std::string& name,
               const std::vector<std::string>& arguments = {});
    // Makes the fresh directory and an empty log beside it, as start does, for a run that starts
    // the program its own way.
    void makeDirectory(const std::string& name);
    // Removes the directory and the log, once nothing in them is wanted any more.
    void removeFiles() const;
    // Starts it again in the same directory, as a user runs it a second time.
    bool startAgain(const XSession& session, const std::vector<std::string>& arguments = {});
    // Answers the start-up question with Return (Yes) or Escape (No).
    bool answerStartQuestion(XSession& session, const char* key);
    std::string file(const std::string& name) const { return directory + "/" + name; }
    std::vector<std::string> files() const;
};

std::string programPath();
