// The real program end to end on Wayland, under sway's headless backend: with WAYLAND_DISPLAY
// alone it shows on SDL's Wayland driver, drawn and symmetric in the compositor's screenshot, with
// its app id and the compositor's idle inhibitor; P, F1 and Escape as on X11; on a scaled output
// the view has the output's pixels. The options that need X11 refuse with their line, and with
// both displays offered the run stays on X11 unless SDL_VIDEODRIVER asks for Wayland.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/png_file.h"
#include "support/program_session.h"
#include "support/rgb_image.h"
#include "support/wayland_session.h"

namespace {

constexpr double startSeconds = 60.0;  // generous: a loaded machine is slow to start
constexpr double stepSeconds = 30.0;   // for one window, snapshot or end to come
const std::string appId = "io.glimmerdale.Glimmerdale";

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProgramOnWayland : public testing::Test {
  protected:
    void SetUp() override {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        logDirectory = freshTempDirectory("wayland_" + test);
        directory = logDirectory + "/run";
        std::filesystem::create_directories(directory);
        log = logDirectory + "/program.log";
    }
    void TearDown() override {
        stopChild(program);
        session.stop();
        if (!HasFailure()) {
            std::filesystem::remove_all(logDirectory);
        }
    }

    // A session of sway with one output; skipped, with the reason, where sway or its tools are
    // missing (scripts/setup installs them).
    bool startSession(int width, int height, int scale = 1) {
        const std::string missing = WaylandSession::missingTools();
        if (!missing.empty()) {
            skipReason = "not installed: " + missing;
            return false;
        }
        return session.start(logDirectory, width, height, scale) && session.lendFolder(directory) &&
               session.lendFolder(logDirectory);
    }

    bool startProgram(const std::vector<std::string>& arguments, const std::string& x11Display = "",
                      const std::vector<std::string>& variables = {}) {
        std::vector<std::string> command = {programPath(), "--no-config"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        // SDL 2.26's Wayland driver keeps an xkb state, a compose state and a proxy for every
        // keymap the seat sends (a new one for each of wtype's keyboards), and a few blocks of its
        // own and of a module it unloads, none of them on a stack that passes through the program;
        // in the sanitizer pass the program on Wayland keeps AddressSanitizer's and
        // UndefinedBehaviorSanitizer's checks but not the leak check at its exit.
        std::vector<std::string> all = variables;
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        all.push_back(std::string("ASAN_OPTIONS=") + (sanitizer != nullptr ? sanitizer : "") +
                      (sanitizer != nullptr && *sanitizer != '\0' ? ":" : "") + "detect_leaks=0");
        return session.startClient(program, command, directory, log, x11Display, all);
    }

    // Presses P and gives the snapshot it wrote under its expected name.
    bool snapshotNamed(const std::string& name, RgbImage& snapshot) {
        const std::string path = directory + "/" + name;
        return session.typeKey("p") &&
               waitUntil(
                   [&] {
                       return readFile(log).find("Saved snapshot " + name) != std::string::npos;
                   },
                   stepSeconds) &&
               decodePng(path, snapshot);
    }

    bool endsWithStatus(int status) {
        return waitForExit(program, stepSeconds) && program.exitStatus == status;
    }

    std::string logDirectory;
    std::string directory;  // the program's current directory, where P writes
    std::string log;
    std::string skipReason;
    WaylandSession session;
    ChildProcess program;
};

#define START_SESSION(...)                                        \
    do {                                                          \
        if (!startSession(__VA_ARGS__)) {                         \
            if (!skipReason.empty()) {                            \
                GTEST_SKIP() << skipReason;                       \
            }                                                     \
            FAIL() << "sway did not start: see " << logDirectory; \
        }                                                         \
    } while (false)

TEST_F(ProgramOnWayland, WithOnlyWaylandShowsItsWindowDrawnSymmetricWithAppIdAndIdleInhibitor) {
    START_SESSION(1024, 768);
    ASSERT_TRUE(startProgram({"--window"}));
    ASSERT_TRUE(session.waitForWindowNode(appId, {"\"inhibit_idle\":true", "\"visible\":true"},
                                          startSeconds))
        << "no window with the app id " << appId << " holding the idle inhibitor:\n"
        << session.windowNode(appId) << "\n"
        << readFile(log);
    // Paused, the picture holds still on the screen, so that the screenshot and the snapshot hold
    // one frame however slowly the machine takes them; sway tiles the window over its output.
    ASSERT_TRUE(session.typeKey("space"));
    RgbImage screen;
    RgbImage before;
    ASSERT_TRUE(waitUntil(
        [&] {
            before = screen;
            return session.screenshot(screen) && screen.width == before.width &&
                   screen.height == before.height && meanDifference(screen, before) == 0.0;
        },
        stepSeconds))
        << "the paused picture does not hold still";
    ASSERT_EQ(screen.width, 1024);
    ASSERT_EQ(screen.height, 768);
    RgbImage snapshot;
    ASSERT_TRUE(snapshotNamed("snap_1024_x_768_1.png", snapshot)) << readFile(log);
    const double aside = meanDifference(snapshot, snapshot, 12);
    const double fromScreen = meanDifference(snapshot, screen);
    // Drawn again at the clock's last reading, the snapshot is the frame on the screen but for
    // the rounding of a few pixels.
    EXPECT_LT(fromScreen, 0.02 * aside) << "the snapshot is not the screen: " << fromScreen
                                        << " against " << aside << " for the picture moved aside";
    EXPECT_GT(aside, 10.0) << "a picture without detail shows nothing";
    EXPECT_LT(mirrorDifference(boxBlur(screen, 1)), 0.1 * aside) << "not mirror-symmetric";
    ASSERT_TRUE(session.typeKey("Escape"));
    EXPECT_TRUE(endsWithStatus(0)) << readFile(log);
}

// The desktop's call on the session bus comes as on X11, beside the compositor's inhibitor. The
// bus and its monitor run as the session's user, whom alone a session bus lets in.
TEST_F(ProgramOnWayland, HoldsTheScreenSaverOffThroughTheSessionBusToo) {
    START_SESSION(1024, 768);
    ChildProcess bus;
    const std::string socket = session.runtimeDirectory + "/bus";
    const std::string address = "unix:path=" + socket;
    ASSERT_TRUE(
        session.startClient(bus, {"dbus-daemon", "--session", "--nofork", "--address=" + address},
                            "", logDirectory + "/bus.log"));
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(socket); }, stepSeconds));
    ChildProcess monitor;
    const std::string calls = logDirectory + "/calls.log";
    ASSERT_TRUE(session.startClient(monitor,
                                    {"dbus-monitor", "interface='org.freedesktop.ScreenSaver'"}, "",
                                    calls, "", {"DBUS_SESSION_BUS_ADDRESS=" + address}));
    ASSERT_TRUE(waitUntil([&] { return readFile(calls).find("NameAcquired") != std::string::npos; },
                          stepSeconds));
    ASSERT_TRUE(startProgram({"--window"}, "", {"DBUS_SESSION_BUS_ADDRESS=" + address}));
    EXPECT_TRUE(waitUntil(
        [&] {
            return readFile(calls).find(
                       "member=Inhibit\n   string \"Glimmerdale\"\n"
                       "   string \"Showing a kaleidoscope\"") != std::string::npos;
        },
        startSeconds))
        << readFile(calls);
    EXPECT_TRUE(session.waitForWindowNode(appId, {"\"inhibit_idle\":true"}, startSeconds))
        << session.windowNode(appId);
    ASSERT_TRUE(session.typeKey("Escape"));
    EXPECT_TRUE(endsWithStatus(0)) << readFile(log);
    stopChild(monitor);
    stopChild(bus);
}

TEST_F(ProgramOnWayland, F1SwitchesFromTheEmulatedFullScreenModeToAWindowAndEscapeEnds) {
    START_SESSION(1920, 1080);
    ASSERT_TRUE(startProgram({"--fullscreen"}));
    ASSERT_TRUE(session.waitForWindowNode(appId, {"\"fullscreen_mode\":1"}, startSeconds))
        << session.windowNode(appId) << "\n"
        << readFile(log);
    // 1024 x 768 is SDL's emulated mode: drawn at its size and scaled over the output by the
    // compositor, with the output's own mode unchanged.
    RgbImage snapshot;
    ASSERT_TRUE(snapshotNamed("snap_1024_x_768_1.png", snapshot)) << readFile(log);
    RgbImage screen;
    ASSERT_TRUE(session.screenshot(screen));
    EXPECT_EQ(screen.width, 1920);
    EXPECT_EQ(screen.height, 1080);
    EXPECT_GT(contrast(screen), 10.0) << "the scaled view is not on the output";
    ASSERT_TRUE(session.typeKey("F1"));
    ASSERT_TRUE(session.waitForWindowNode(appId, {"\"fullscreen_mode\":0", "\"visible\":true"},
                                          stepSeconds))
        << session.windowNode(appId);
    // The window is tiled over the output; the snapshot count goes on.
    ASSERT_TRUE(snapshotNamed("snap_1920_x_1080_2.png", snapshot)) << readFile(log);
    EXPECT_GT(contrast(snapshot), 10.0);
    ASSERT_TRUE(session.typeKey("Escape"));
    EXPECT_TRUE(endsWithStatus(0)) << readFile(log);
}

// Where SDL draws the window's decorations itself (a compositor without server-side ones, or
// asked to prefer them, as here) it does so through libdecor and its cairo plugin.
TEST_F(ProgramOnWayland, DecoratesThroughLibdecorsCairoPluginWhereSdlDrawsTheFrame) {
    START_SESSION(1024, 768);
    ASSERT_TRUE(startProgram({"--window"}, "", {"SDL_VIDEO_WAYLAND_PREFER_LIBDECOR=1"}));
    ASSERT_TRUE(session.waitForWindowNode(appId, {"\"visible\":true"}, startSeconds))
        << readFile(log);
    const std::string maps = readFile("/proc/" + std::to_string(program.pid) + "/maps");
    EXPECT_NE(maps.find("libdecor-0.so"), std::string::npos) << "libdecor is not loaded";
    EXPECT_NE(maps.find("libdecor-cairo.so"), std::string::npos)
        << "libdecor's cairo plugin is not loaded";
    ASSERT_TRUE(session.typeKey("Escape"));
    EXPECT_TRUE(endsWithStatus(0)) << readFile(log);
}

// On an output scaled by 2 the window of 640 x 480 points has 1280 x 960 pixels, and the view is
// drawn at those, not at the points and blown up by the compositor.
TEST_F(ProgramOnWayland, OnAScaledOutputDrawsAtTheOutputsPixels) {
    START_SESSION(1280, 960, 2);
    ASSERT_TRUE(startProgram({"--window"}));
    ASSERT_TRUE(session.waitForWindowNode(appId, {"\"visible\":true"}, startSeconds))
        << readFile(log);
    RgbImage snapshot;
    ASSERT_TRUE(snapshotNamed("snap_1280_x_960_1.png", snapshot)) << readFile(log);
    EXPECT_GT(contrast(snapshot), 10.0);
    ASSERT_TRUE(session.typeKey("Escape"));
    EXPECT_TRUE(endsWithStatus(0)) << readFile(log);
}

TEST_F(ProgramOnWayland, WithBothDisplaysStaysOnX11UnlessWaylandIsAsked) {
    START_SESSION(1024, 768);
    XSession x11;
    ASSERT_TRUE(x11.start(logDirectory + "/x11")) << "no X display server";
    ASSERT_TRUE(startProgram({"--window"}, x11.displayName));
    EXPECT_NE(x11.waitForWindow("Glimmerdale", startSeconds), 0u) << readFile(log);
    EXPECT_EQ(session.windowNode(appId), "") << "the window went to Wayland";
    kill(program.pid, SIGTERM);
    ASSERT_TRUE(endsWithStatus(0)) << readFile(log);

    ASSERT_TRUE(startProgram({"--window"}, x11.displayName, {"SDL_VIDEODRIVER=wayland"}));
    EXPECT_TRUE(session.waitForWindowNode(appId, {"\"visible\":true"}, startSeconds))
        << readFile(log);
    EXPECT_EQ(x11.findWindow("Glimmerdale"), 0u) << "the window went to X11";
    ASSERT_TRUE(session.typeKey("Escape"));
    EXPECT_TRUE(endsWithStatus(0)) << readFile(log);
}

// What needs X11 is refused before anything connects, so no compositor need answer.
class ProgramOnWaylandOnly : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ProgramOnWaylandOnly, RefusesTheOptionsThatNeedX11WithOneLine) {
    const std::string directory = freshTempDirectory("wayland_refusal");
    const std::string log = directory + "/program.log";
    std::vector<std::string> command = {
        "env", "-u", "DISPLAY", "WAYLAND_DISPLAY=wayland-9", programPath(), "--no-config"};
    command.insert(command.end(), GetParam().begin(), GetParam().end());
    ChildProcess program;
    ASSERT_TRUE(startChild(program, command, directory, "", log));
    ASSERT_TRUE(waitForExit(program, stepSeconds));
    EXPECT_EQ(program.exitStatus, 2);
    EXPECT_EQ(readFile(log),
              "glimmerdale: --root and --window-id need an X11 display; this session offers only "
              "Wayland\n");
    std::filesystem::remove_all(directory);
}

INSTANTIATE_TEST_SUITE_P(Options, ProgramOnWaylandOnly,
                         testing::Values(std::vector<std::string>{"--root"},
                                         std::vector<std::string>{"--window-id", "0x400001"},
                                         std::vector<std::string>{"--window", "--root"}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& info) {
                             return std::string(info.index == 0   ? "Root"
                                                : info.index == 1 ? "WindowId"
                                                                  : "RootAfterWindow");
                         });

}  // namespace
