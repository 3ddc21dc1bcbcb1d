// The program drawing into windows it does not own, end to end under Xvfb: a window this test
// makes and names with --window-id, and the root window with --root. It draws there alone,
// follows the window's size, leaves keys and the screen saver to the window's owner, and ends
// with 0 on SIGTERM or SIGINT and with 1 when the window or the display server goes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/photo_fixtures.h"
#include "support/probed_run.h"
#include "support/program_session.h"
#include "support/rgb_image.h"

namespace {

namespace fs = std::filesystem;

constexpr double startSeconds = 60.0;  // a loaded machine is slow to start the program
constexpr double stepSeconds = 30.0;

std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string hexId(Window window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", (unsigned long)window);
    return text;
}

class ForeignWindow : public testing::Test {
  protected:
    void SetUp() override {
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '_');
        work = (fs::temp_directory_path() /
                ("glimmerdale_foreign_" + std::to_string(getpid()) + "_" + test))
                   .string();
        fs::remove_all(work);
        fs::create_directories(work + "/run");
        log = work + "/program.log";
        // The daemon's variable would name another window for --root.
        unsetenv("XSCREENSAVER_WINDOW");
        ASSERT_TRUE(session.start(work)) << "no display server";
    }

    void TearDown() override {
        stopChild(program);
        if (!HasFailure()) {
            fs::remove_all(work);
        }
    }

    // A plain top-level window of the test's own, mapped and managed, black inside.
    Window makeWindow(int width, int height) {
        Display* display = session.display;
        Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                            unsigned(width), unsigned(height), 0,
                                            BlackPixel(display, 0), BlackPixel(display, 0));
        XStoreName(display, window, "the test's window");
        // A window manager that is still starting takes the request to map and never maps the
        // window; the request is made again until it shows.
        WindowPlace place;
        bool shown = false;
        for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
            XMapWindow(display, window);
            XSync(display, False);
            shown = waitUntil(
                [&] {
                    XWindowAttributes attributes;
                    return XGetWindowAttributes(display, window, &attributes) &&
                           attributes.map_state == IsViewable &&
                           session.windowPlace(window, place) && place.width == width &&
                           place.height == height;
                },
                2.0);
        }
        EXPECT_TRUE(shown) << "the test's window does not show: " << place.width << " x "
                           << place.height;
        return shown ? window : 0;
    }

    bool start(const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {programPath()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return startChild(program, command, work + "/run", session.displayName, log);
    }

    // Waits until the window shows a picture that changes: the program draws there.
    bool drawsInto(Window window, RgbImage& shown) {
        RgbImage first;
        if (!waitUntil([&] { return session.capture(window, first) && contrast(first) > 10.0; },
                       startSeconds)) {
            return false;
        }
        return waitUntil(
            [&] { return session.capture(window, shown) && meanDifference(first, shown) > 1.0; },
            stepSeconds);
    }

    // The children of the root window: the top-level windows, framed or not.
    std::set<Window> topLevelWindows() {
        std::set<Window> result;
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XSync(session.display, False);
        if (XQueryTree(session.display, DefaultRootWindow(session.display), &root, &parent,
                       &children, &count)) {
            result.insert(children, children + count);
            XFree(children);
        }
        return result;
    }

    bool endsWithStatus(int status) {
        return waitForExit(program, stepSeconds) && program.exitStatus == status;
    }

    std::string work;  // this test's own folder; the program runs in work/run
    std::string log;   // the program's standard output and error
    XSession session;
    ChildProcess program;
};

// The pattern is whole and centred in the picture: mirror-symmetric about its vertical centre
// line, and no quarter of it blank.
void expectWholePattern(const RgbImage& image) {
    const RgbImage soft = boxBlur(image, 1);
    EXPECT_LT(mirrorDifference(soft), 0.1 * meanDifference(soft, soft, 12)) << "not mirrored";
    const int halfWidth = image.width / 2;
    const int halfHeight = image.height / 2;
    for (int quarter = 0; quarter < 4; ++quarter) {
        RgbImage part;
        part.width = halfWidth;
        part.height = halfHeight;
        for (int y = 0; y < halfHeight; ++y) {
            for (int x = 0; x < halfWidth; ++x) {
                const float* pixel =
                    image.at(quarter % 2 * halfWidth + x, quarter / 2 * halfHeight + y);
                part.pixels.insert(part.pixels.end(), pixel, pixel + 3);
            }
        }
        EXPECT_GT(contrast(part), 10.0) << "quarter " << quarter << " is blank";
    }
}

TEST_F(ForeignWindow, DrawsInTheNamedWindowAloneAndOpensNoWindowOfItsOwn) {
    Window window = makeWindow(400, 300);
    ASSERT_NE(window, 0u);
    const std::set<Window> before = topLevelWindows();
    RgbImage screenBefore;
    ASSERT_TRUE(session.captureScreen(0, 0, 1024, 768, screenBefore));
    ASSERT_TRUE(start({"--window-id", hexId(window)}));
    RgbImage shown;
    ASSERT_TRUE(drawsInto(window, shown)) << readText(log);
    expectWholePattern(shown);
    EXPECT_EQ(topLevelWindows(), before) << "a window of the program's own appeared";
    // The pointer over the window keeps the cursor its owner gave it.
    WindowPlace inside;
    ASSERT_TRUE(session.windowPlace(window, inside));
    ASSERT_TRUE(session.xdotool({"mousemove", std::to_string(inside.x + inside.width / 2),
                                 std::to_string(inside.y + inside.height / 2)}));
    EXPECT_FALSE(session.cursorHidden()) << "the program hid the cursor";
    // Outside the test's window and its frame the screen is as it was.
    WindowPlace place;
    ASSERT_TRUE(session.windowPlace(window, place));
    const int right = place.frameX + place.frameWidth;
    const int below = place.frameY + place.frameHeight;
    RgbImage screenAfter;
    ASSERT_TRUE(session.captureScreen(0, 0, 1024, 768, screenAfter));
    for (int y = 0; y < 768; ++y) {
        for (int x = 0; x < 1024; ++x) {
            if (x >= right || y >= below) {
                ASSERT_TRUE(std::equal(screenBefore.at(x, y), screenBefore.at(x, y) + 3,
                                       screenAfter.at(x, y)))
                    << "the program drew at " << x << ", " << y;
            }
        }
    }
}

TEST_F(ForeignWindow, FollowsTheWindowWhenItIsResized) {
    Window window = makeWindow(320, 240);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(start({"--window-id", hexId(window)}));
    RgbImage shown;
    ASSERT_TRUE(drawsInto(window, shown)) << readText(log);
    XResizeWindow(session.display, window, 640, 480);
    XSync(session.display, False);
    WindowPlace place;
    ASSERT_TRUE(waitUntil([&] { return session.windowPlace(window, place) && place.width == 640; },
                          stepSeconds));
    // A view left at the old size would fill only the lower left quarter of the window.
    RgbImage grown;
    ASSERT_TRUE(waitUntil(
        [&] {
            if (!session.capture(window, grown) || grown.width != 640) {
                return false;
            }
            const RgbImage soft = boxBlur(grown, 1);
            return mirrorDifference(soft) < 0.1 * meanDifference(soft, soft, 12);
        },
        stepSeconds))
        << "the pattern does not fill the resized window";
    expectWholePattern(grown);
}

TEST_F(ForeignWindow, EndsWithStatus1WhenTheWindowIsDestroyed) {
    Window window = makeWindow(320, 240);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(start({"-window-id", std::to_string(window)}));
    RgbImage shown;
    ASSERT_TRUE(drawsInto(window, shown)) << readText(log);
    XDestroyWindow(session.display, window);
    XSync(session.display, False);
    EXPECT_TRUE(endsWithStatus(1)) << "status " << program.exitStatus;
    EXPECT_NE(readText(log).find("glimmerdale: window " + hexId(window) + " was destroyed"),
              std::string::npos)
        << readText(log);
}

class ForeignWindowSignal : public ForeignWindow, public testing::WithParamInterface<int> {};

TEST_P(ForeignWindowSignal, EndsWithStatus0) {
    Window window = makeWindow(320, 240);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(start({"--window-id", hexId(window)}));
    RgbImage shown;
    ASSERT_TRUE(drawsInto(window, shown)) << readText(log);
    ASSERT_EQ(kill(program.pid, GetParam()), 0);
    EXPECT_TRUE(endsWithStatus(0)) << "status " << program.exitStatus << "\n" << readText(log);
}

INSTANTIATE_TEST_SUITE_P(Signals, ForeignWindowSignal, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

TEST_F(ForeignWindow, LeavesKeysAndTheScreenSaverToTheWindowsOwner) {
    Window window = makeWindow(320, 240);
    ASSERT_NE(window, 0u);
    session.setScreenSaverTimeout(1);
    ASSERT_TRUE(start({"--window-id", hexId(window)}));
    RgbImage shown;
    ASSERT_TRUE(drawsInto(window, shown)) << readText(log);
    // The screen saver starts while the program draws: it sends no inhibit.
    bool on = false;
    unsigned long idle = 0;
    EXPECT_TRUE(waitUntil([&] { return session.screenSaverState(on, idle) && on; }, stepSeconds))
        << "screen saver held off for " << idle << " ms without input";
    // Keys typed into the window are not the program's: no snapshot, no quit.
    XSetInputFocus(session.display, window, RevertToParent, CurrentTime);
    XSync(session.display, False);
    ASSERT_TRUE(session.xdotool({"key", "--window", std::to_string(window), "p", "F1", "Escape"}));
    ASSERT_TRUE(session.xdotool({"key", "p", "Escape"}));
    EXPECT_FALSE(waitForExit(program, 2.0)) << "a key ended the program";
    EXPECT_TRUE(fs::is_empty(work + "/run")) << "a key took a snapshot";
}

TEST_F(ForeignWindow, ShowsTheUsersPhotographs) {
    // A green photograph, where the built-in pictures start in shades of grey.
    const Rgba green = {20, 200, 40, 255};
    const std::string photo = work + "/green.jpg";
    ASSERT_TRUE(writeFileBytes(
        photo, encodePhotoJpeg(quarteredPicture(256, 256, {green, green, green, green}), {})));
    Window window = makeWindow(320, 240);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(start({"--window-id", hexId(window), photo}));
    RgbImage shown;
    double meanRed = 0;
    double meanGreen = 0;
    const bool greenShown = waitUntil(
        [&] {
            if (!session.capture(window, shown)) {
                return false;
            }
            meanRed = meanGreen = 0;
            for (std::size_t i = 0; i < shown.pixels.size(); i += 3) {
                meanRed += shown.pixels[i];
                meanGreen += shown.pixels[i + 1];
            }
            return meanGreen > 2 * meanRed + 1000.0;
        },
        startSeconds);
    EXPECT_TRUE(greenShown) << "red " << meanRed << ", green " << meanGreen << "\n"
                            << readText(log);
}

// As in the program's own window, only the frame under way when the count begins and one at its
// very end can come beyond the rate's count; a loaded machine draws fewer.
TEST_F(ForeignWindow, NeverDrawsMoreFramesASecondThanAsked) {
    Window window = makeWindow(320, 240);
    ASSERT_NE(window, 0u);
    ProbedRun probed;
    ASSERT_TRUE(probed.start(session, "foreign_rate", "",
                             {"--window-id", hexId(window), "--max-fps", "10"}));
    ASSERT_TRUE(probed.waitForMoreFrames(1, startSeconds)) << readText(probed.run.log);
    const std::int64_t framesBefore = probed.frames();
    const auto start = std::chrono::steady_clock::now();
    // Time passing at the cap is what is counted: the sleep is the test.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::int64_t framesDrawn = probed.frames() - framesBefore;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(framesDrawn, 0) << "the frames stopped";
    EXPECT_LE(double(framesDrawn), 10.0 * seconds + 2.0) << "frames in " << seconds << " s";
}

// A screen saver's window is unmapped while the desktop is in use: nothing is drawn into it then,
// and drawing comes back with the window.
TEST_F(ForeignWindow, DrawsNothingWhileTheWindowIsHidden) {
    const Window window = makeWindow(320, 240);
    ASSERT_NE(window, 0u);
    ProbedRun probed;
    ASSERT_TRUE(probed.start(session, "foreign_hidden", "", {"--window-id", hexId(window)}));
    ASSERT_TRUE(probed.waitForMoreFrames(1, startSeconds)) << readText(probed.run.log);
    XUnmapWindow(session.display, window);
    XSync(session.display, False);
    // The frames stop once the program has seen the window go; a frame in flight may still come.
    const std::int64_t seen = probed.waitForFramesToStop(stepSeconds);
    ASSERT_GE(seen, 0) << "the frames never stopped";
    // Time passing with the window hidden is what is shown here.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(probed.frames(), seen) << "frames drawn into a hidden window";
    XMapWindow(session.display, window);
    XSync(session.display, False);
    EXPECT_TRUE(probed.waitForMoreFrames(2, stepSeconds)) << "drawing did not come back";
}

// Drawn on the desktop's own root window, the kaleidoscope goes with the run: the root shows what
// it showed before.
TEST_F(ForeignWindow, RootWithoutTheDaemonsWindowDrawsOnTheRootWindowAndLeavesItAsItWas) {
    RgbImage before;
    ASSERT_TRUE(session.captureScreen(0, 0, 1024, 768, before));
    ASSERT_TRUE(start({"--root"}));
    RgbImage screen;
    ASSERT_TRUE(waitUntil(
        [&] { return session.captureScreen(0, 0, 1024, 768, screen) && contrast(screen) > 10.0; },
        startSeconds))
        << readText(log);
    expectWholePattern(screen);
    ASSERT_EQ(kill(program.pid, SIGTERM), 0);
    ASSERT_TRUE(endsWithStatus(0));
    EXPECT_TRUE(waitUntil(
        [&] {
            return session.captureScreen(0, 0, 1024, 768, screen) &&
                   meanDifference(screen, before) == 0.0;
        },
        stepSeconds))
        << "the last frame stays on the root window";
}

struct WindowIdCase {
    const char* what;
    const char* id;    // the value given to --window-id
    int status;        // the exit status it gives
    const char* told;  // in the one line on standard error
};

class ForeignWindowId : public ForeignWindow, public testing::WithParamInterface<WindowIdCase> {};

TEST_P(ForeignWindowId, IsRefusedWithAMessage) {
    const WindowIdCase& test = GetParam();
    ASSERT_TRUE(start({"--window-id", test.id}));
    ASSERT_TRUE(waitForExit(program, startSeconds)) << "still running with id " << test.id;
    EXPECT_EQ(program.exitStatus, test.status) << readText(log);
    EXPECT_NE(readText(log).find(test.told), std::string::npos) << readText(log);
}

void PrintTo(const WindowIdCase& test, std::ostream* out) {
    *out << test.what << ": " << test.id;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignWindowId,
    testing::Values(WindowIdCase{"noSuchWindow", "0x7ffffff", 1, "there is no window 0x7ffffff"},
                    WindowIdCase{"notANumber", "banana", 2, "banana"},
                    WindowIdCase{"trailingText", "0x400001x", 2, "0x400001x"},
                    WindowIdCase{"zero", "0", 2, "window-id"},
                    WindowIdCase{"negative", "-5", 2, "-5"},
                    WindowIdCase{"tooLarge", "0x100000000", 2, "0x100000000"}),
    [](const testing::TestParamInfo<WindowIdCase>& info) { return info.param.what; });

// Starts a bare display server of its own, which this test never connects to, so that it can
// be taken away under the program.
bool startBareServer(ChildProcess& server, std::string& displayName, const std::string& logPath) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return false;
    }
    fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
    const bool started = startChild(server,
                                    {"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-nolisten",
                                     "tcp", "-screen", "0", "640x480x24"},
                                    "", "", logPath);
    close(pipeEnds[1]);
    std::string number;
    char c = 0;
    while (started && read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(pipeEnds[0]);
    displayName = ":" + number;
    return started && !number.empty();
}

TEST_F(ForeignWindow, EndsWhenTheDisplayServerGoesAway) {
    ChildProcess server;
    std::string displayName;
    ASSERT_TRUE(startBareServer(server, displayName, work + "/bare_xvfb.log"));
    ProbedRun probed;
    ASSERT_TRUE(probed.startOnDisplay(displayName, "bare_root", {"--root"}));
    ChildProcess& rooted = probed.run.process;
    const std::string said = probed.run.log;
    // Drawing: frames are shown on the server that is about to go.
    ASSERT_TRUE(probed.waitForMoreFrames(2, startSeconds)) << readText(said);
    kill(server.pid, SIGKILL);
    waitForExit(server, stepSeconds);
    EXPECT_TRUE(waitForExit(rooted, stepSeconds)) << "still running without its display server";
    EXPECT_EQ(rooted.exitStatus, 1) << readText(said);
    EXPECT_NE(readText(said).find("glimmerdale: the connection to the display server was lost"),
              std::string::npos)
        << readText(said);
    stopChild(server);
    if (!HasFailure()) {
        probed.stop();
        probed.run.removeFiles();
    }
}

}  // namespace
