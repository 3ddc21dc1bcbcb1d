// The real program's command line end to end, as a user types it: help and version without a
// display, each start mode without the question, the desktop's own size, a second monitor, the
// frame cap, the wrong option, the run without a display and the names SDL gives the desktop.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/png_file.h"
#include "support/probed_run.h"
#include "support/program_session.h"
#include "support/program_window.h"

namespace {

constexpr double startSeconds = 60.0;  // generous: a loaded machine is slow to start
constexpr double stepSeconds = 30.0;   // for one window, file or exit to come

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string scratchDirectory(const std::string& what) {
    std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("glimmerdale_" + what + "_" + std::to_string(getpid()) + "_" + test))
                                 .string();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// A run of the program that needs no display: its status and what it printed.
struct PlainRun {
    int status = -1;
    std::string output;  // standard output and standard error together
};

PlainRun runWithoutDisplay(const std::vector<std::string>& arguments,
                           const std::string& display = "") {
    const std::string directory = scratchDirectory("plain");
    std::vector<std::string> command = {programPath()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ChildProcess child;
    PlainRun result;
    const std::string log = directory + "/log";
    if (!startChild(child, command, directory, display, log)) {
        return result;
    }
    if (!waitForExit(child, stepSeconds)) {
        stopChild(child);
        return result;
    }
    result.status = child.exitStatus;
    result.output = fileText(log);
    // Nothing else is left behind: no snapshot, no file of any kind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory),
                            std::filesystem::directory_iterator()),
              1);
    std::filesystem::remove_all(directory);
    return result;
}

// The option names a text lists: every "--name" at the start of a line, after any "-x, ".
std::set<std::string> listedOptions(const std::string& text) {
    std::set<std::string> names;
    std::size_t at = 0;
    while ((at = text.find("--", at)) != std::string::npos) {
        std::size_t lineStart = text.rfind('\n', at);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        std::string before = text.substr(lineStart, at - lineStart);
        before.erase(std::remove(before.begin(), before.end(), ' '), before.end());
        std::size_t end = at + 2;
        while (end < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) {
            ++end;
        }
        if (before.empty() || (before.size() == 3 && before[0] == '-' && before[2] == ',')) {
            names.insert(text.substr(at, end - at));
        }
        at = end;
    }
    return names;
}

TEST(ProgramCommandLine, HelpListsEveryOptionWithoutADisplay) {
    PlainRun run = runWithoutDisplay({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output.rfind("Usage: glimmerdale [OPTIONS]", 0), 0u) << run.output;
    const std::set<std::string> expected = {"--help",      "--version", "--fullscreen", "--window",
                                            "--desktop",   "--monitor", "--display",    "--max-fps",
                                            "--snapshots", "--order"};
    std::set<std::string> listed = listedOptions(run.output);
    for (const std::string& name : expected) {
        EXPECT_EQ(listed.count(name), 1u) << name << " missing from\n" << run.output;
    }
    // The photographs it reads are named, every kind of them.
    for (const char* kind : {"JPEG", "PNG", "WebP"}) {
        EXPECT_NE(run.output.find(kind), std::string::npos) << kind << " missing from\n"
                                                            << run.output;
    }
    EXPECT_EQ(runWithoutDisplay({"-h"}).output, run.output);
}

TEST(ProgramCommandLine, VersionIsTheProjectsWithoutADisplay) {
    PlainRun run = runWithoutDisplay({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, std::string("glimmerdale ") + GLIMMERDALE_PROJECT_VERSION + "\n");
}

// The help or the version lost on a full disk is a failure the caller must be told of.
TEST(ProgramCommandLine, HelpAndVersionThatCannotBeWrittenEndWithStatus1AndOneLine) {
    for (const char* option : {"--help", "-h", "--version"}) {
        const std::string directory = scratchDirectory("full");
        const std::string log = directory + "/log";
        ChildProcess child;
        // Standard output to a device that refuses every write; standard error to the log.
        ASSERT_TRUE(startChild(child,
                               {"sh", "-c", "exec \"$0\" \"$1\" >/dev/full", programPath(), option},
                               directory, "", log));
        ASSERT_TRUE(waitForExit(child, stepSeconds)) << option;
        EXPECT_EQ(child.exitStatus, 1) << option;
        const std::string said = fileText(log);
        EXPECT_EQ(said.rfind("glimmerdale: cannot write to standard output: ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        std::filesystem::remove_all(directory);
    }
}

TEST(ProgramCommandLine, AWrongOptionOrValueEndsWithStatus2AndSaysWhich) {
    const std::vector<std::string> cases[] = {
        {"--frobnicate"}, {"--max-fps", "0"}, {"--monitor", "x"}, {"--snapshots", "/nowhere"}};
    for (const std::vector<std::string>& arguments : cases) {
        PlainRun run = runWithoutDisplay(arguments);
        EXPECT_EQ(run.status, 2) << arguments[0];
        EXPECT_EQ(run.output.rfind("glimmerdale: ", 0), 0u) << run.output;
        EXPECT_NE(
            run.output.find(arguments.back() == "--frobnicate" ? "--frobnicate" : arguments[0]),
            std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("Try 'glimmerdale --help'"), std::string::npos) << run.output;
    }
}

TEST(ProgramCommandLine, WithoutADisplayOneLineSaysSoAndTheStatusIs255) {
    PlainRun unset = runWithoutDisplay({});
    EXPECT_EQ(unset.status, 255);
    EXPECT_EQ(unset.output, "glimmerdale: no X11 display to show on: DISPLAY is not set\n");

    PlainRun unreachable = runWithoutDisplay({"--window"}, ":4095");
    EXPECT_EQ(unreachable.status, 255);
    EXPECT_EQ(unreachable.output, "glimmerdale: cannot open the X11 display ':4095'\n");

    // The display named on the command line is the one tried, whatever DISPLAY says.
    PlainRun named = runWithoutDisplay({"-display", ":4094", "--window"}, ":4095");
    EXPECT_EQ(named.status, 255);
    EXPECT_EQ(named.output, "glimmerdale: cannot open the X11 display ':4094'\n");
}

// Runs on a display server of the test's own choosing.
class ProgramOption : public testing::Test {
  protected:
    void SetUp() override { logDirectory = scratchDirectory("options_x"); }
    void TearDown() override {
        stopChild(run.process);
        probed.stop();
        if (!HasFailure()) {
            std::filesystem::remove_all(run.directory);
            std::filesystem::remove(run.log);
            std::filesystem::remove_all(logDirectory);
        }
    }

    // The program's window of that client size at that place, with the focus, and never the
    // start-up question on the way.
    Window waitForWindow(int x, int y, int width, int height, WindowPlace& place) {
        Window window = 0;
        bool asked = false;
        bool found = waitUntil(
            [&] {
                asked = asked || session.findWindow("Start FullScreen?") != 0;
                window = session.findWindow("Glimmerdale");
                return window != 0 && session.windowPlace(window, place) && place.x == x &&
                       place.y == y && place.width == width && place.height == height &&
                       session.hasFocus(window);
            },
            startSeconds);
        EXPECT_FALSE(asked) << "the start-up question was shown";
        EXPECT_TRUE(found) << "no window of " << width << " x " << height << " at " << x << ", "
                           << y << "; last seen " << place.width << " x " << place.height << " at "
                           << place.x << ", " << place.y;
        return found ? window : 0;
    }

    // A framed window whose client area has that size, its frame at the monitor's corner.
    Window waitForFramedWindow(int frameX, int frameY, int width, int height, WindowPlace& place) {
        Window window = 0;
        bool found = waitUntil(
            [&] {
                window = session.findWindow("Glimmerdale");
                return window != 0 && session.windowPlace(window, place) &&
                       place.frameX == frameX && place.frameY == frameY && place.width == width &&
                       place.height == height && place.frameWidth > width &&
                       session.hasFocus(window);
            },
            startSeconds);
        EXPECT_TRUE(found) << "no framed window of " << width << " x " << height << " at " << frameX
                           << ", " << frameY << "; last seen " << place.width << " x "
                           << place.height << ", frame at " << place.frameX << ", " << place.frameY;
        return found ? window : 0;
    }

    bool press(const std::string& keys) { return session.xdotool({"key", keys}); }

    bool endsWithStatus(int status) {
        return waitForExit(run.process, stepSeconds) && run.process.exitStatus == status;
    }

    std::string logDirectory;
    XSession session;
    ProgramRun run;
    ProbedRun probed;
};

TEST_F(ProgramOption, WindowStartsInTheWindowWithoutAsking) {
    ASSERT_TRUE(session.start(logDirectory));
    ASSERT_TRUE(run.start(session, "run", {"--window"}));
    WindowPlace place;
    ASSERT_NE(waitForFramedWindow(0, 0, 632, 576, place), 0u);
    EXPECT_EQ(session.findWindow("Start FullScreen?"), 0u);
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
}

TEST_F(ProgramOption, FullscreenStartsFullScreenWithoutAsking) {
    ASSERT_TRUE(session.start(logDirectory));
    ASSERT_TRUE(run.start(session, "run", {"--fullscreen"}));
    WindowPlace place;
    ASSERT_NE(waitForWindow(0, 0, 1024, 768, place), 0u);
    EXPECT_EQ(place.frameWidth, 1024);
    EXPECT_TRUE(waitUntil([&] { return session.cursorHidden(); }, stepSeconds));
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
}

TEST_F(ProgramOption, DesktopFillsTheScreenAtItsOwnModeAndF1GoesToAWindowAndBack) {
    ASSERT_TRUE(session.start(logDirectory, "1280x1024x24"));
    ASSERT_TRUE(session.addDisplayMode(1024, 768));  // a mode --fullscreen would take
    ASSERT_TRUE(run.start(session, "run", {"--desktop"}));
    WindowPlace place;
    Window window = waitForWindow(0, 0, 1280, 1024, place);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(place.frameWidth, 1280);
    EXPECT_EQ(place.frameHeight, 1024);
    EXPECT_EQ(desktopIdentityFault(session, window, GLIMMERDALE_SOURCE_DIR), "");
    int width = 0;
    int height = 0;
    ASSERT_TRUE(session.displayMode(width, height));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
    ASSERT_TRUE(press("p"));
    RgbImage snapshot;
    EXPECT_TRUE(waitUntil([&] { return decodePng(run.file("snap_1280_x_1024_1.png"), snapshot); },
                          stepSeconds));

    ASSERT_TRUE(press("F1"));
    const Window framed = waitForFramedWindow(0, 0, 1272, 960, place);
    ASSERT_NE(framed, 0u);
    EXPECT_EQ(desktopIdentityFault(session, framed, GLIMMERDALE_SOURCE_DIR), "");
    ASSERT_TRUE(session.displayMode(width, height));
    EXPECT_EQ(width, 1280);
    ASSERT_TRUE(press("F1"));
    ASSERT_NE(waitForWindow(0, 0, 1280, 1024, place), 0u);
    ASSERT_TRUE(session.displayMode(width, height));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
}

// -display NAME as every X program takes it: the run's windows go to that display, not to the one
// the environment names.
TEST_F(ProgramOption, DisplayConnectsToTheXDisplayNamed) {
    ASSERT_TRUE(session.start(logDirectory));
    XSession other;
    ASSERT_TRUE(other.start(logDirectory + "/other", "800x600x24")) << "no second display server";
    ASSERT_TRUE(run.start(session, "run", {"-display", other.displayName, "--window"}));
    WindowPlace place;
    Window window = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            window = other.findWindow("Glimmerdale");
            return window != 0 && other.windowPlace(window, place) && place.width == 632;
        },
        startSeconds))
        << "no window on " << other.displayName;
    EXPECT_TRUE(other.drawingGoesOn(window, stepSeconds));
    EXPECT_EQ(session.findWindow("Glimmerdale"), 0u) << "a window on the environment's display";
    kill(run.process.pid, SIGTERM);
    EXPECT_TRUE(endsWithStatus(0));
}

TEST_F(ProgramOption, MonitorPutsEveryWindowOnThatMonitor) {
    ASSERT_TRUE(session.startWithTwoMonitors(logDirectory)) << "no two-monitor display server";
    ASSERT_TRUE(run.start(session, "run", {"--monitor", "1", "--desktop"}));
    WindowPlace place;
    ASSERT_NE(waitForWindow(1024, 0, 1024, 768, place), 0u);
    ASSERT_TRUE(press("F1"));
    ASSERT_NE(waitForFramedWindow(1024, 0, 1016, 704, place), 0u);
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));

    ASSERT_TRUE(run.startAgain(session, {"-monitor", "1", "-window"}));
    ASSERT_NE(waitForFramedWindow(1024, 0, 632, 576, place), 0u);
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
}

// The second monitor is larger than the full-screen mode, so its mode changes, and the screen
// must take both monitors' width again when the mode goes back: F1 and Escape each give it back.
TEST_F(ProgramOption, FullScreenOnTheSecondMonitorGivesTheLayoutBackWhateverEndsIt) {
    ASSERT_TRUE(session.startWithTwoMonitors(logDirectory, 1368, 768))
        << "no two-monitor display server";
    const std::string desktop = session.monitorLayout();
    ASSERT_EQ(desktop, "2736x768: 1368x768+0+0 1368x768+1368+0");
    const std::string changed = "2736x768: 1368x768+0+0 1024x768+1368+0";
    ASSERT_TRUE(run.start(session, "run", {"--monitor", "1", "--fullscreen"}));
    WindowPlace place;
    ASSERT_NE(waitForWindow(1368, 0, 1024, 768, place), 0u);
    EXPECT_EQ(session.monitorLayout(), changed);
    ASSERT_TRUE(press("F1"));
    ASSERT_NE(waitForFramedWindow(1368, 0, 1016, 704, place), 0u) << fileText(run.log);
    EXPECT_EQ(session.monitorLayout(), desktop);
    ASSERT_TRUE(press("F1"));
    ASSERT_NE(waitForWindow(1368, 0, 1024, 768, place), 0u);
    EXPECT_TRUE(waitUntil([&] { return session.monitorLayout() == changed; }, stepSeconds))
        << session.monitorLayout();
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0)) << fileText(run.log);
    EXPECT_EQ(fileText(run.log), "");
    EXPECT_EQ(session.monitorLayout(), desktop);
}

struct RefusedCase {
    std::vector<std::string> arguments;  // the command line
    std::string message;                 // its first line on standard error
};

TEST_F(ProgramOption, ARefusedCommandLineOpensNoBoxAndNoWindow) {
    ASSERT_TRUE(session.start(logDirectory));
    const RefusedCase cases[] = {
        {{"--monitor", "1"}, "glimmerdale: --monitor 1: no such monitor; there is only monitor 0"},
        {{"--window", "--max-fps", "0"},
         "glimmerdale: --max-fps 0: frames per second are a whole number from 1 to 1000"},
        {{"--fullscreen", "--colour"}, "glimmerdale: unknown option '--colour'"}};
    for (const RefusedCase& c : cases) {
        ASSERT_TRUE(probed.start(session, "refused", "", c.arguments));
        ASSERT_TRUE(waitForExit(probed.run.process, stepSeconds));
        EXPECT_EQ(probed.run.process.exitStatus, 2) << c.message;
        EXPECT_EQ(probed.counters->messageBoxes, 0) << c.message;
        EXPECT_EQ(probed.counters->windowsCreated, 0) << c.message;
        EXPECT_EQ(fileText(probed.run.log),
                  c.message + "\nTry 'glimmerdale --help' for the options.\n");
        probed.stop();
    }
}

// Frames begin one after another and at least a period apart, so over any stretch of time only
// the frame under way when it began and one at its very end can come beyond the rate's count.
// A loaded machine draws fewer, never more; how close the rate comes to the cap is a benchmark's
// figure.
TEST_F(ProgramOption, MaxFpsNeverDrawsMoreFramesASecondThanAsked) {
    ASSERT_TRUE(session.start(logDirectory));
    ASSERT_TRUE(probed.start(session, "capped", "", {"--window", "--max-fps", "20"}));
    ASSERT_TRUE(probed.waitForMoreFrames(5, startSeconds)) << "no frames";
    const std::int64_t framesBefore = probed.frames();
    const auto start = std::chrono::steady_clock::now();
    // Time passing at the cap is what is counted: the sleep is the test.
    std::this_thread::sleep_for(std::chrono::seconds(4));
    const std::int64_t framesDrawn = probed.frames() - framesBefore;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(framesDrawn, 0) << "the frames stopped";
    EXPECT_LE(double(framesDrawn), 20.0 * seconds + 2.0) << "frames in " << seconds << " s";
}

TEST_F(ProgramOption, TheDesktopIsToldTheProgramsNameWhenTheScreenSaverIsHeldOff) {
    ASSERT_TRUE(session.start(logDirectory));
    // A session bus of the test's own, watched for the call that holds the screen saver off.
    ChildProcess bus;
    const std::string address = "unix:path=" + logDirectory + "/bus";
    ASSERT_TRUE(startChild(bus, {"dbus-daemon", "--session", "--nofork", "--address=" + address},
                           "", "", logDirectory + "/bus.log"));
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(logDirectory + "/bus"); }, 10.0));
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    ChildProcess monitor;
    const std::string calls = logDirectory + "/calls.log";
    ASSERT_TRUE(startChild(monitor, {"dbus-monitor", "interface='org.freedesktop.ScreenSaver'"}, "",
                           "", calls));
    ASSERT_TRUE(
        waitUntil([&] { return fileText(calls).find("NameAcquired") != std::string::npos; }, 10.0));
    ASSERT_TRUE(run.start(session, "run", {"--window"}));
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::string text = fileText(calls);
            return text.find(
                       "member=Inhibit\n   string \"Glimmerdale\"\n"
                       "   string \"Showing a kaleidoscope\"") != std::string::npos;
        },
        startSeconds))
        << fileText(calls);
    WindowPlace place;
    ASSERT_NE(waitForFramedWindow(0, 0, 632, 576, place), 0u);
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
    stopChild(monitor);
    stopChild(bus);
}

}  // namespace
