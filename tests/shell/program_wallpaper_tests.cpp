// The real program as the desktop's live wallpaper (--wallpaper), end to end under a window
// manager: a window of the desktop type on each monitor at its place, below an ordinary window
// that is clicked and raised, never focused; no frame and almost no processor time while a
// full-screen window covers it or the screen saver is on, and frames again when that goes; no
// inhibit call on the session bus; and the one line on a Wayland session without X11.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/probed_run.h"
#include "support/program_session.h"

namespace {

constexpr double startSeconds = 60.0;  // generous: a loaded machine is slow to start
constexpr double stepSeconds = 30.0;   // for one window, frame or exit to come
// Processor time of a core a wallpaper may take while nothing of it can be seen: it sleeps on its
// watch, waking ten times a second to look for a signal.
constexpr double coveredProcessorShare = 0.10;

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The values of a property of 32-bit items (atoms, cardinals, windows); empty when it is unset.
std::vector<unsigned long> longsOf(Display* display, Window window, const char* property,
                                   const char* typeName) {
    const Atom type = XInternAtom(display, typeName, False);
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 1024, False,
                           type, &actualType, &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Format 32 comes as longs, whatever their width, sign-extended where they are wider.
        const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            values.push_back(items[i] & 0xFFFFFFFFul);
        }
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

std::vector<std::string> atomNames(Display* display, Window window, const char* property) {
    std::vector<std::string> names;
    for (unsigned long value : longsOf(display, window, property, "ATOM")) {
        char* name = XGetAtomName(display, Atom(value));
        names.emplace_back(name != nullptr ? name : "?");
        XFree(name);
    }
    return names;
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The client windows the process has told the window manager about (_NET_WM_PID), in the order
// of the tree, lowest first.
void collectWindowsOf(Display* display, Window under, pid_t pid, std::vector<Window>& found) {
    const std::vector<unsigned long> owner = longsOf(display, under, "_NET_WM_PID", "CARDINAL");
    if (!owner.empty() && pid_t(owner[0]) == pid) {
        found.push_back(under);
    }
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, under, &root, &parent, &children, &count)) {
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        collectWindowsOf(display, children[i], pid, found);
    }
    if (children != nullptr) {
        XFree(children);
    }
}

std::vector<Window> windowsOf(XSession& session, pid_t pid) {
    XSync(session.display, False);
    std::vector<Window> found;
    collectWindowsOf(session.display, DefaultRootWindow(session.display), pid, found);
    return found;
}

// Where the window stands in the window manager's stacking order, bottom first; -1 when absent.
int stackingPlace(Display* display, Window window) {
    const std::vector<unsigned long> stacking =
        longsOf(display, DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING", "WINDOW");
    const auto found = std::find(stacking.begin(), stacking.end(), window);
    return found == stacking.end() ? -1 : int(found - stacking.begin());
}

bool focusedOn(XSession& session, Window window) {
    const std::vector<unsigned long> active = longsOf(
        session.display, DefaultRootWindow(session.display), "_NET_ACTIVE_WINDOW", "WINDOW");
    return session.hasFocus(window) || (!active.empty() && active[0] == window);
}

class Wallpaper : public testing::Test {
  protected:
    void SetUp() override {
        logDirectory =
            freshTempDirectory(std::string("wallpaper_") +
                               testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    void TearDown() override {
        probed.stop();
        if (!HasFailure()) {
            probed.run.removeFiles();
            std::filesystem::remove_all(logDirectory);
        } else {
            std::fprintf(stderr, "the program said:\n%s\n", fileText(probed.run.log).c_str());
        }
    }

    // The program's windows once there are that many and each has drawn.
    std::vector<Window> waitForWallpaper(std::size_t windows) {
        std::vector<Window> found;
        const bool shown = waitUntil(
            [&] {
                found = windowsOf(session, probed.run.process.pid);
                return found.size() == windows && probed.frames() >= 3;
            },
            startSeconds);
        EXPECT_TRUE(shown) << found.size() << " windows, " << probed.frames() << " frames";
        return found;
    }

    bool endsWithStatus(int status) {
        return waitForExit(probed.run.process, stepSeconds) &&
               probed.run.process.exitStatus == status;
    }

    // Processor time the program takes over a second, in seconds.
    double processorOverASecond() {
        const double before = processorSeconds(probed.run.process.pid);
        // The time passing is what is measured: the sleep is the test.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return processorSeconds(probed.run.process.pid) - before;
    }

    std::string logDirectory;
    XSession session;
    ProbedRun probed;
};

TEST_F(Wallpaper, AWindowOfTheDesktopTypeFillsTheMonitorBelowAnOrdinaryWindowNeverFocused) {
    ASSERT_TRUE(session.start(logDirectory));
    ASSERT_TRUE(probed.start(session, "run", "", {"--wallpaper"}));
    const std::vector<Window> windows = waitForWallpaper(1);
    ASSERT_EQ(windows.size(), 1u);
    const Window wallpaper = windows[0];
    Display* display = session.display;
    WindowPlace place;
    ASSERT_TRUE(session.windowPlace(wallpaper, place));
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 0);
    EXPECT_EQ(place.width, 1024);
    EXPECT_EQ(place.height, 768);
    EXPECT_EQ(atomNames(display, wallpaper, "_NET_WM_WINDOW_TYPE"),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DESKTOP"});
    EXPECT_EQ(longsOf(display, wallpaper, "_NET_WM_DESKTOP", "CARDINAL"),
              std::vector<unsigned long>{0xFFFFFFFFul})
        << "not on every workspace";
    const std::vector<std::string> state = atomNames(display, wallpaper, "_NET_WM_STATE");
    for (const char* wanted :
         {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_BELOW"}) {
        EXPECT_TRUE(holds(state, wanted)) << wanted;
    }
    EXPECT_TRUE(session.drawingGoesOn(wallpaper, stepSeconds)) << "the picture stands still";

    // A click on the wallpaper and a key typed there reach no window of the program.
    ASSERT_TRUE(session.xdotool({"mousemove", "900", "700", "click", "1"}));
    ASSERT_TRUE(session.xdotool({"key", "Escape"}));
    ASSERT_TRUE(session.xdotool({"key", "--window", std::to_string(wallpaper), "Escape"}));
    EXPECT_FALSE(waitForExit(probed.run.process, 1.0)) << "a key ended the wallpaper";
    EXPECT_FALSE(focusedOn(session, wallpaper)) << "the wallpaper took the focus";

    // An ordinary window clicked and raised stands above it, and the focus stays off it.
    const Window ordinary = session.showOrdinaryWindow("ordinary", false);
    EXPECT_TRUE(waitUntil([&] { return stackingPlace(display, ordinary) >= 0; }, stepSeconds));
    WindowPlace ordinaryPlace;
    ASSERT_TRUE(session.windowPlace(ordinary, ordinaryPlace));
    const std::string insideX = std::to_string(ordinaryPlace.x + 50);
    const std::string insideY = std::to_string(ordinaryPlace.y + 50);
    ASSERT_TRUE(session.xdotool({"mousemove", insideX, insideY, "click", "1"}));
    ASSERT_TRUE(session.xdotool({"windowraise", std::to_string(ordinary)}));
    EXPECT_TRUE(waitUntil([&] { return focusedOn(session, ordinary); }, stepSeconds))
        << "the ordinary window never got the focus";
    EXPECT_LT(stackingPlace(display, wallpaper), stackingPlace(display, ordinary))
        << "the wallpaper is not below the ordinary window";
    ASSERT_TRUE(session.xdotool({"windowraise", std::to_string(wallpaper)}));
    ASSERT_TRUE(session.xdotool({"mousemove", "900", "700", "click", "1"}));
    XSync(display, False);
    EXPECT_LT(stackingPlace(display, wallpaper), stackingPlace(display, ordinary))
        << "the wallpaper came up over the ordinary window";
    EXPECT_FALSE(focusedOn(session, wallpaper)) << "the wallpaper took the focus";
    XDestroyWindow(display, ordinary);
    XSync(display, False);

    kill(probed.run.process.pid, SIGTERM);
    EXPECT_TRUE(endsWithStatus(0));
}

TEST_F(Wallpaper, StaysOnX11WhereBothDisplaysAreOfferedAndWaylandIsAsked) {
    // Its windows are named to an X11 window manager, so an asked Wayland driver cannot take it.
    ASSERT_TRUE(session.start(logDirectory));
    setenv("SDL_VIDEODRIVER", "wayland", 1);
    setenv("WAYLAND_DISPLAY", "wayland-glimmerdale-test", 1);
    const bool started = probed.start(session, "run", "", {"--wallpaper"});
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(started);
    const std::vector<Window> windows = waitForWallpaper(1);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(atomNames(session.display, windows[0], "_NET_WM_WINDOW_TYPE"),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DESKTOP"});
    EXPECT_TRUE(session.drawingGoesOn(windows[0], stepSeconds)) << "the picture stands still";
    kill(probed.run.process.pid, SIGTERM);
    EXPECT_TRUE(endsWithStatus(0));
}

TEST_F(Wallpaper, DrawsThirtyFramesASecondAtMostAndNothingWhileCoveredThenDrawsAgain) {
    ASSERT_TRUE(session.start(logDirectory));
    ASSERT_TRUE(probed.start(session, "run", "", {"--wallpaper"}));
    ASSERT_EQ(waitForWallpaper(1).size(), 1u);
    const std::int64_t framesBefore = probed.frames();
    const auto start = std::chrono::steady_clock::now();
    // Time passing at the cap is what is counted: the sleep is the test.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::int64_t framesDrawn = probed.frames() - framesBefore;
    EXPECT_GT(framesDrawn, 0) << "the frames stopped";
    EXPECT_LE(double(framesDrawn), 30.0 * seconds + 2.0) << "frames in " << seconds << " s";

    const Window cover = session.showOrdinaryWindow("cover", true);
    EXPECT_GE(probed.waitForFramesToStop(stepSeconds), 0) << "frames went on under the cover";
    const std::int64_t framesCovered = probed.frames();
    const double covered = processorOverASecond();
    EXPECT_LE(covered, coveredProcessorShare) << "processor seconds over a second covered";
    EXPECT_EQ(probed.frames(), framesCovered) << "a frame drawn while covered";

    XDestroyWindow(session.display, cover);
    XSync(session.display, False);
    EXPECT_TRUE(probed.waitForMoreFrames(5, stepSeconds)) << "no frames once uncovered";
    kill(probed.run.process.pid, SIGTERM);
    EXPECT_TRUE(endsWithStatus(0));
}

TEST_F(Wallpaper, TheScreenSaverComesOnAsUsualAndNoFrameIsDrawnWhileItShows) {
    ASSERT_TRUE(session.start(logDirectory));
    ASSERT_TRUE(probed.start(session, "run", "", {"--wallpaper"}));
    ASSERT_EQ(waitForWallpaper(1).size(), 1u);
    session.setScreenSaverTimeout(2);
    bool on = false;
    unsigned long idle = 0;
    EXPECT_TRUE(waitUntil([&] { return session.screenSaverState(on, idle) && on; }, stepSeconds))
        << "the wallpaper held the screen saver off";
    EXPECT_GE(probed.waitForFramesToStop(stepSeconds), 0) << "frames went on under the saver";
    const std::int64_t framesSaved = probed.frames();
    EXPECT_LE(processorOverASecond(), coveredProcessorShare);
    EXPECT_EQ(probed.frames(), framesSaved) << "a frame drawn while the saver showed";
    session.setScreenSaverTimeout(0);
    XForceScreenSaver(session.display, ScreenSaverReset);
    XSync(session.display, False);
    EXPECT_TRUE(probed.waitForMoreFrames(5, stepSeconds)) << "no frames once the saver went";
    kill(probed.run.process.pid, SIGTERM);
    EXPECT_TRUE(endsWithStatus(0));
}

// The window run beside it shows that the bus and its watch hear the desktop's inhibit call.
TEST_F(Wallpaper, SendsNoInhibitCallToTheSessionBus) {
    ASSERT_TRUE(session.start(logDirectory));
    ChildProcess bus;
    const std::string address = "unix:path=" + logDirectory + "/bus";
    ASSERT_TRUE(startChild(bus, {"dbus-daemon", "--session", "--nofork", "--address=" + address},
                           "", "", logDirectory + "/bus.log"));
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(logDirectory + "/bus"); }, 10.0));
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    struct Case {
        std::vector<std::string> arguments;
        bool inhibits;
    };
    for (const Case& run : {Case{{"--window"}, true}, Case{{"--wallpaper"}, false}}) {
        ChildProcess monitor;
        const std::string calls = logDirectory + "/calls" + run.arguments[0] + ".log";
        ASSERT_TRUE(startChild(monitor, {"dbus-monitor", "interface='org.freedesktop.ScreenSaver'"},
                               "", "", calls));
        ASSERT_TRUE(waitUntil(
            [&] { return fileText(calls).find("NameAcquired") != std::string::npos; }, 10.0));
        ASSERT_TRUE(probed.start(session, "run", "", run.arguments));
        ASSERT_TRUE(probed.waitForMoreFrames(30, startSeconds)) << run.arguments[0];
        const bool inhibited =
            waitUntil([&] { return fileText(calls).find("member=Inhibit") != std::string::npos; },
                      run.inhibits ? stepSeconds : 2.0);
        EXPECT_EQ(inhibited, run.inhibits) << run.arguments[0] << ":\n" << fileText(calls);
        kill(probed.run.process.pid, SIGTERM);
        EXPECT_TRUE(endsWithStatus(0)) << run.arguments[0];
        stopChild(monitor);
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    stopChild(bus);
}

TEST_F(Wallpaper, EachOfTwoMonitorsHasAWindowAtItsPlaceAndBothDraw) {
    ASSERT_TRUE(session.startWithTwoMonitors(logDirectory)) << "no two-monitor display server";
    ASSERT_TRUE(probed.start(session, "run", "", {"--wallpaper"}));
    const std::vector<Window> windows = waitForWallpaper(2);
    ASSERT_EQ(windows.size(), 2u);
    std::vector<std::string> places;
    for (Window window : windows) {
        WindowPlace place;
        ASSERT_TRUE(session.windowPlace(window, place));
        places.push_back(std::to_string(place.width) + "x" + std::to_string(place.height) + "+" +
                         std::to_string(place.x) + "+" + std::to_string(place.y));
        EXPECT_EQ(atomNames(session.display, window, "_NET_WM_WINDOW_TYPE"),
                  std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DESKTOP"});
        EXPECT_TRUE(session.drawingGoesOn(window, stepSeconds))
            << "the picture at " << places.back() << " stands still";
        EXPECT_FALSE(focusedOn(session, window));
    }
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<std::string>{"1024x768+0+0", "1024x768+1024+0"}));
    kill(probed.run.process.pid, SIGTERM);
    EXPECT_TRUE(endsWithStatus(0));
}

// Another program may destroy any window; the run then ends with status 1 and says so.
TEST_F(Wallpaper, EndsWithStatusOneWhenItsWindowIsDestroyedUnderIt) {
    ASSERT_TRUE(session.start(logDirectory));
    ASSERT_TRUE(probed.start(session, "run", "", {"--wallpaper"}));
    const std::vector<Window> windows = waitForWallpaper(1);
    ASSERT_EQ(windows.size(), 1u);
    XDestroyWindow(session.display, windows[0]);
    XSync(session.display, False);
    EXPECT_TRUE(endsWithStatus(1));
    const std::string said = fileText(probed.run.log);
    EXPECT_EQ(said.rfind("glimmerdale: ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(WallpaperOnWayland, RefusesWithOneLineWhereThereIsOnlyAWaylandDisplay) {
    const std::string directory = freshTempDirectory("wallpaper_wayland");
    const std::string log = directory + "/log";
    setenv("WAYLAND_DISPLAY", "wayland-glimmerdale-test", 1);
    ChildProcess child;
    const bool started = startChild(child, {programPath(), "--wallpaper"}, directory, "", log);
    unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(started);
    ASSERT_TRUE(waitForExit(child, stepSeconds));
    EXPECT_EQ(child.exitStatus, 2);
    EXPECT_EQ(fileText(log),
              "glimmerdale: --wallpaper needs a layer shell on Wayland, which this SDL does not "
              "speak; it runs on an X11 display\n");
    std::filesystem::remove_all(directory);
}

}  // namespace
