// The real program end to end, on a display server of its own: the start-up question, the
// windows it makes, its keys, its snapshot files and the ways it ends.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/png_file.h"
#include "support/probed_run.h"
#include "support/program_session.h"
#include "support/program_window.h"
#include "support/rgb_image.h"

namespace {

constexpr double startSeconds = 60.0;         // generous: a loaded 2-core machine is slow to start
constexpr double stepSeconds = 30.0;          // for one window, file or exit to come
constexpr std::int64_t glideNs = 2000000000;  // a change of symmetry, in scene time

class Program : public testing::Test {
  protected:
    void SetUp() override {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        logDirectory = freshTempDirectory("x_" + test);
        ASSERT_TRUE(session.start(logDirectory)) << "no display server";
    }
    void TearDown() override {
        probed.stop();
        if (!HasFailure()) {
            run.removeFiles();
            std::filesystem::remove_all(logDirectory);
        }
    }

    // The step every test here starts with: the program started with the arguments, its question
    // answered with answer ("Return" Yes, "Escape" No; null when the arguments ask none), and its
    // window as wanted, drawing. The window, or 0 after the failure is told; place is set.
    Window startAndShowWindow(const std::vector<std::string>& arguments, const char* answer,
                              const WindowWanted& wanted) {
        const ShownWindow shown = ::startAndShowWindow(session, probed, arguments, answer, wanted);
        EXPECT_EQ(shown.failure, "");
        place = shown.place;
        return shown.window;
    }

    // Waits for the program's window as wanted, after a switch or a second start; place is set.
    Window waitForWindow(const WindowWanted& wanted) {
        const Window window = waitForProgramWindow(session, wanted, place, startSeconds);
        EXPECT_NE(window, 0u) << "no focused window of " << wanted.width << " x " << wanted.height
                              << (wanted.coversScreen ? " covering the screen" : "")
                              << "; last seen " << place.width << " x " << place.height << " at "
                              << place.x << ", " << place.y;
        return window;
    }

    bool press(const std::string& keys) { return session.xdotool({"key", keys}); }

    // Presses the key and waits until any change of symmetry it starts has glided to its end: a
    // frame drawn two seconds of scene time after the program took the key.
    bool pressAndLetAChangeGlide(const std::string& key) {
        const std::int64_t keys = probed.keysTaken();
        if (!press(key)) {
            return false;
        }
        const std::int64_t taken = probed.waitForKeyTaken(keys, stepSeconds);
        return taken != 0 && probed.waitForFrameDrawnAfter(taken + glideNs, stepSeconds);
    }

    // Waits until the snapshot file is complete and decodes it.
    bool waitForSnapshot(const std::string& name, RgbImage& image) {
        return waitUntil([&] { return decodePng(run.file(name), image); }, stepSeconds);
    }

    // Waits until the picture on the screen has moved on.
    bool drawingGoesOn(Window window) { return session.drawingGoesOn(window, stepSeconds); }

    bool endsWithStatus(int status) {
        return waitForExit(run.process, stepSeconds) && run.process.exitStatus == status;
    }

    std::string logDirectory;
    XSession session;
    ProbedRun probed;
    ProgramRun& run = probed.run;  // process, directory and log of the program
    WindowPlace place;             // where the program's window was last seen
};

void expectFrameAtTopLeft(const WindowPlace& place) {
    EXPECT_EQ(place.frameX, 0);
    EXPECT_EQ(place.frameY, 0);
    // A frame, not a bare window: the client sits inside it.
    EXPECT_GT(place.frameWidth, place.width);
    EXPECT_GT(place.frameHeight, place.height);
}

// Full screen: nothing around the client area, which covers the screen.
void expectFrameless(const WindowPlace& place) {
    EXPECT_EQ(place.frameX, 0);
    EXPECT_EQ(place.frameY, 0);
    EXPECT_EQ(place.frameWidth, 1024);
    EXPECT_EQ(place.frameHeight, 768);
}

TEST_F(Program, AnsweredNoDrawsInAFramedWindowAtTheTopLeft) {
    Window window = startAndShowWindow({}, "Escape", {632, 576});
    ASSERT_NE(window, 0u);
    expectFrameAtTopLeft(place);
    EXPECT_EQ(desktopIdentityFault(session, window, GLIMMERDALE_SOURCE_DIR), "");
    RgbImage screen;
    ASSERT_TRUE(session.capture(window, screen));
    EXPECT_GT(contrast(screen), 10.0) << "the window shows no picture";
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
}

// Whoever closes the question did not want the mode change: it is the answer No.
TEST_F(Program, TheQuestionClosedByItsCloseButtonDrawsInAFramedWindow) {
    ASSERT_TRUE(probed.start(session, "x"));
    ASSERT_TRUE(session.closeBox("Start FullScreen?", startSeconds)) << "no start-up question";
    const ShownWindow shown = showWindow(session, probed, nullptr, {632, 576});
    ASSERT_EQ(shown.failure, "");
    expectFrameAtTopLeft(shown.place);
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
}

TEST_F(Program, PKeepsEachSnapshotUnderTheNextNameWithItsTexts) {
    Window window = startAndShowWindow({}, "Escape", {632, 576});
    ASSERT_NE(window, 0u);
    // With Alt held a key is the window manager's: Alt+P takes no snapshot and no number.
    ASSERT_TRUE(press("alt+p"));
    // P is the key, whatever the case of the letter it would type.
    const std::vector<std::string> presses[] = {
        {"key", "p"}, {"key", "shift+p"}, {"key", "Caps_Lock", "p", "Caps_Lock"}};
    const std::vector<std::string> names = {"snap_632_x_576_1.png", "snap_632_x_576_2.png",
                                            "snap_632_x_576_3.png"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(session.xdotool(presses[i]));
        RgbImage image;
        ASSERT_TRUE(waitForSnapshot(names[i], image)) << presses[i][1];
        EXPECT_GT(contrast(image), 10.0) << names[i];
    }
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
    // Every file the run made is complete once it has ended.
    EXPECT_EQ(run.files(), names);

    for (const std::string& name : names) {
        std::vector<PngChunk> chunks;
        ASSERT_TRUE(readPngChunks(run.file(name), chunks)) << name;
        std::vector<std::string> kinds;
        for (const PngChunk& chunk : chunks) {
            if (kinds.empty() || kinds.back() != chunk.type || chunk.type != "IDAT") {
                kinds.push_back(chunk.type);
            }
        }
        EXPECT_EQ(kinds, (std::vector<std::string>{"IHDR", "tEXt", "tEXt", "zTXt", "IDAT", "IEND"}))
            << name;
        ASSERT_GE(chunks.size(), 4u);
        const std::string expected[3][2] = {
            {"Title", name}, {"Author", "Tamsel"}, {"Description", "Kaleidoscope Snapshot"}};
        for (int i = 0; i < 3; ++i) {
            std::string keyword;
            std::string text;
            ASSERT_TRUE(textChunk(chunks[1 + i], keyword, text)) << name;
            EXPECT_EQ(keyword, expected[i][0]) << name;
            EXPECT_EQ(text, expected[i][1]) << name;
        }
    }
}

TEST_F(Program, PTakesASnapshotOnALayoutWithoutLatinLetters) {
    // The key itself, by its keycode: asked for the symbol p, xdotool would put a Latin p on a
    // spare key for the moment.
    const std::string pKey = std::to_string(XKeysymToKeycode(session.display, XK_p));
    ASSERT_TRUE(runCommand({"setxkbmap", "ru"}, session.displayName));
    Window window = startAndShowWindow({}, "Escape", {632, 576});
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(press(pKey));
    RgbImage image;
    EXPECT_TRUE(waitForSnapshot("snap_632_x_576_1.png", image)) << "no snapshot from the P key";
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
}

TEST_F(Program, HoldingPTakesASnapshotWithEveryRepeat) {
    Window window = startAndShowWindow({}, "Escape", {632, 576});
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(session.xdotool({"keydown", "p"}));
    const bool repeated = waitUntil([&] { return run.files().size() >= 3; }, stepSeconds);
    ASSERT_TRUE(session.xdotool({"keyup", "p"}));
    EXPECT_TRUE(repeated) << "one press held gave " << run.files().size() << " snapshots";
    ASSERT_TRUE(press("Escape"));
    ASSERT_TRUE(endsWithStatus(0));
    const std::vector<std::string> files = run.files();
    for (std::size_t number = 1; number <= files.size(); ++number) {
        RgbImage image;
        EXPECT_TRUE(decodePng(run.file("snap_632_x_576_" + std::to_string(number) + ".png"), image))
            << "snapshot " << number << " of " << files.size();
    }
}

TEST_F(Program, ASnapshotAfterAResizeHasTheNewSizeAndTheWholePattern) {
    Window window = startAndShowWindow({}, "Escape", {632, 576});
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(session.xdotool({"windowsize", std::to_string(window), "500", "400"}));
    ASSERT_TRUE(waitUntil(
        [&] {
            return session.windowPlace(window, place) && place.width == 500 && place.height == 400;
        },
        stepSeconds));
    ASSERT_TRUE(drawingGoesOn(window));
    ASSERT_TRUE(press("p"));
    RgbImage image;
    ASSERT_TRUE(waitForSnapshot("snap_500_x_400_1.png", image));
    EXPECT_EQ(image.width, 500);
    EXPECT_EQ(image.height, 400);
    // The view and its projection follow the window: the pattern stays centred and whole.
    const RgbImage soft = boxBlur(image, 1);
    EXPECT_LT(mirrorDifference(soft), 0.1 * meanDifference(soft, soft, 12));
}

TEST_F(Program, KeepsTheScreenSaverOffWhileItsWindowIsUp) {
    session.setScreenSaverTimeout(1);
    bool on = false;
    unsigned long idle = 0;
    // The saver starts on this server when nothing holds it off...
    ASSERT_TRUE(waitUntil([&] { return session.screenSaverState(on, idle) && on; }, stepSeconds));
    Window window = startAndShowWindow({}, "Escape", {632, 576});
    ASSERT_NE(window, 0u);
    // ...but not while the program's window is up, however long there is no input.
    ASSERT_TRUE(
        waitUntil([&] { return session.screenSaverState(on, idle) && idle > 3000; }, stepSeconds));
    EXPECT_FALSE(on) << "screen saver on after " << idle << " ms without input";
    ASSERT_TRUE(press("Escape"));
    ASSERT_TRUE(endsWithStatus(0));
    EXPECT_TRUE(waitUntil([&] { return session.screenSaverState(on, idle) && on; }, stepSeconds))
        << "the screen saver stays off after the run";
}

TEST_F(Program, AllowsTheScreenSaverWhileMinimisedAndRefusesItWhenShownAgain) {
    session.setScreenSaverTimeout(1);
    Window window = startAndShowWindow({}, "Escape", {632, 576});
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(session.xdotool({"windowminimize", "--sync", std::to_string(window)}));
    bool on = false;
    unsigned long idle = 0;
    EXPECT_TRUE(waitUntil([&] { return session.screenSaverState(on, idle) && on; }, stepSeconds))
        << "the minimised program holds the screen saver off";

    ASSERT_TRUE(session.xdotool({"windowactivate", "--sync", std::to_string(window)}));
    ASSERT_TRUE(drawingGoesOn(window));
    // Input ends the saver that came meanwhile; from then on the shown window refuses it again.
    ASSERT_TRUE(session.xdotool({"mousemove", "100", "100"}));
    ASSERT_TRUE(
        waitUntil([&] { return session.screenSaverState(on, idle) && idle > 3000; }, stepSeconds));
    EXPECT_FALSE(on) << "screen saver on after " << idle << " ms without input, window shown";
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
}

TEST(ProgramWithoutDisplay, EndsWithStatus255) {
    // Without an X display nothing can be shown: the video system cannot start.
    ChildProcess program;
    const std::string directory = std::filesystem::temp_directory_path().string();
    const std::string log =
        directory + "/glimmerdale_no_display_" + std::to_string(getpid()) + ".log";
    ASSERT_TRUE(startChild(program, {programPath()}, directory, "", log));
    const bool ended = waitForExit(program, stepSeconds);
    stopChild(program);
    EXPECT_TRUE(ended) << "still running without a display";
    EXPECT_EQ(program.exitStatus, 255);
    std::filesystem::remove(log);
}

TEST_F(Program, ASnapshotHoldsTheFrameOnTheScreenMirroredAboutTheCentre) {
    // A frame a second, so that the frame a snapshot holds is most times still on the screen
    // when the snapshot has been written and the window is captured.
    Window window = startAndShowWindow({"--max-fps", "1"}, "Escape", {632, 576});
    ASSERT_NE(window, 0u);
    RgbImage snapshot;
    RgbImage screen;
    ASSERT_TRUE(snapshotBesideTheScreen(session, probed, window, "632_x_576", snapshot, screen))
        << "a frame was shown between every key and its capture";
    ASSERT_EQ(snapshot.width, screen.width);
    ASSERT_EQ(snapshot.height, screen.height);
    const double same = meanDifference(snapshot, screen);
    const double aside = meanDifference(snapshot, screen, 12);
    // Exactly the screen's pixels: even a picture turned upside down differs in a few.
    EXPECT_EQ(same, 0.0) << "snapshot " << same << " from the screen; shifted " << aside;
    EXPECT_GT(aside, 10.0) << "a picture without detail shows nothing";
    EXPECT_LT(mirrorDifference(boxBlur(snapshot, 1)), 0.1 * aside) << "not mirror-symmetric";
}

TEST_F(Program, DigitKeysPickTheSymmetryAndKeypadDigitsDoNot) {
    Window window = startAndShowWindow({}, "Escape", {632, 576});
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(pressAndLetAChangeGlide("3"));
    ASSERT_TRUE(press("p"));
    RgbImage fourteen;
    ASSERT_TRUE(waitForSnapshot("snap_632_x_576_1.png", fourteen));
    ASSERT_TRUE(pressAndLetAChangeGlide("KP_1"));
    ASSERT_TRUE(press("p"));
    RgbImage afterKeypad;
    ASSERT_TRUE(waitForSnapshot("snap_632_x_576_2.png", afterKeypad));

    // Fourteen wedges repeat every seventh of a turn; ten or twelve or sixteen do not.
    struct Turn {
        const char* what;
        const RgbImage* image;
    };
    for (const Turn& turn : {Turn{"after 3", &fourteen}, Turn{"after keypad 1", &afterKeypad}}) {
        const RgbImage soft = boxBlur(*turn.image, 2);
        const double seventh = rotationDifference(soft, 360.0 / 7);
        const double fifth = rotationDifference(soft, 360.0 / 5);
        const double sixth = rotationDifference(soft, 360.0 / 6);
        const double eighth = rotationDifference(soft, 360.0 / 8);
        EXPECT_LT(seventh, 0.4 * fifth) << turn.what;
        EXPECT_LT(seventh, 0.4 * sixth) << turn.what;
        EXPECT_LT(seventh, 0.4 * eighth) << turn.what;
    }
}

TEST_F(Program, AnsweredYesRunsFullScreenAndF1SwitchesToAWindowAndBack) {
    Window full = startAndShowWindow({}, "Return", {1024, 768, true});
    ASSERT_NE(full, 0u);
    expectFrameless(place);
    EXPECT_EQ(desktopIdentityFault(session, full, GLIMMERDALE_SOURCE_DIR), "");
    ASSERT_TRUE(session.xdotool({"mousemove", "512", "384"}));
    EXPECT_TRUE(waitUntil([&] { return session.cursorHidden(); }, stepSeconds)) << "cursor shown";
    ASSERT_TRUE(press("p"));
    RgbImage image;
    EXPECT_TRUE(waitForSnapshot("snap_1024_x_768_1.png", image));

    ASSERT_TRUE(press("F1"));
    Window framed = waitForWindow({1016, 704, false, full});
    ASSERT_NE(framed, 0u);
    expectFrameAtTopLeft(place);
    EXPECT_EQ(desktopIdentityFault(session, framed, GLIMMERDALE_SOURCE_DIR), "");
    ASSERT_TRUE(session.xdotool({"mousemove", "300", "300"}));
    EXPECT_TRUE(waitUntil([&] { return !session.cursorHidden(); }, stepSeconds)) << "cursor hidden";
    ASSERT_TRUE(press("p"));
    EXPECT_TRUE(waitForSnapshot("snap_1016_x_704_2.png", image));

    ASSERT_TRUE(press("F1"));
    Window again = waitForWindow({1024, 768, true, framed});
    ASSERT_NE(again, 0u);
    expectFrameless(place);
    EXPECT_EQ(desktopIdentityFault(session, again, GLIMMERDALE_SOURCE_DIR), "");
    ASSERT_TRUE(press("p"));
    EXPECT_TRUE(waitForSnapshot("snap_1024_x_768_3.png", image));
    EXPECT_EQ(run.files(),
              (std::vector<std::string>{"snap_1016_x_704_2.png", "snap_1024_x_768_1.png",
                                        "snap_1024_x_768_3.png"}));
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
}

// Every window the program made holds resources on the server (its colormap among them); those
// of a window that has gone must go with it, however many windows F1 has made.
TEST_F(Program, F1LeavesTheServerHoldingNoMoreForTheProgramHoweverOftenItIsPressed) {
    ASSERT_NE(startAndShowWindow({"--fullscreen"}, nullptr, {1024, 768, true}), 0u);
    std::int64_t windows = 0;
    // Pairs of presses: a window and back to full screen, so each count is taken in full screen.
    auto switchTwice = [&](int pairs) {
        for (int press = 0; press < 2 * pairs; ++press) {
            windows = __atomic_load_n(&probed.counters->windowsCreated, __ATOMIC_ACQUIRE);
            if (!waitForProgramFocus(session, stepSeconds) || !this->press("F1") ||
                !probed.waitForWindowsCreated(windows + 1, stepSeconds)) {
                return false;
            }
        }
        return waitForWindow({1024, 768, true}) != 0 &&
               drawingGoesOn(session.findWindow("Glimmerdale"));
    };
    ASSERT_TRUE(switchTwice(1));
    std::map<std::string, long> few;
    ASSERT_TRUE(session.clientResources(run.process.pid, few));
    ASSERT_GT(few["WINDOW"], 0) << "the program's resources are not seen";
    ASSERT_TRUE(switchTwice(6));
    std::map<std::string, long> many;
    ASSERT_TRUE(session.clientResources(run.process.pid, many));
    for (const auto& [type, count] : many) {
        EXPECT_LE(count, few[type]) << type << " after " << windows << " windows";
    }
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
}

// The keys and the click other programs switch full screen with do what F1 does.
TEST_F(Program, F11FAndADoubleClickSwitchFullScreenAsF1Does) {
    // SDL counts a second click by when it takes the event from the queue, which a frame drawn
    // on a busy machine between the two can put past its half a second: the test's double-click
    // is sent 80 ms apart, so a longer limit only keeps the load out of it.
    setenv("SDL_MOUSE_DOUBLE_CLICK_TIME", "10000", 1);
    Window full = startAndShowWindow({}, "Return", {1024, 768, true});
    unsetenv("SDL_MOUSE_DOUBLE_CLICK_TIME");
    ASSERT_NE(full, 0u);
    ASSERT_TRUE(press("F11"));
    Window framed = waitForWindow({1016, 704, false, full});
    ASSERT_NE(framed, 0u);
    expectFrameAtTopLeft(place);
    ASSERT_TRUE(press("f"));
    Window again = waitForWindow({1024, 768, true, framed});
    ASSERT_NE(again, 0u);
    expectFrameless(place);
    ASSERT_TRUE(session.xdotool({"mousemove", "--window", std::to_string(again), "500", "300"}));
    ASSERT_TRUE(session.xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    ASSERT_NE(waitForWindow({1016, 704, false, again}), 0u);
    expectFrameAtTopLeft(place);
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
}

// Space holds the picture still: no frames and no processor time while paused, the scene's time
// where it stood, so that a snapshot then is the same picture however long the pause; Space again
// lets it go on.
TEST_F(Program, SpacePausesThePictureAndLetsItGoOn) {
    Window window = startAndShowWindow({"--window"}, nullptr, {632, 576});
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(press("space"));
    std::int64_t frames = probed.waitForFramesToStop(stepSeconds);
    ASSERT_GE(frames, 0) << "frames go on while paused";
    RgbImage paused;
    ASSERT_TRUE(press("p"));
    ASSERT_TRUE(waitForSnapshot("snap_632_x_576_1.png", paused));
    ASSERT_TRUE(probed.waitForMoreFrames(0, stepSeconds));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    frames = probed.frames();
    const double before = processorSeconds(run.process.pid);
    // Time passing while paused is what is measured: the sleep is the test.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(probed.frames(), frames) << "frames drawn while paused";
    EXPECT_LT(processorSeconds(run.process.pid) - before, 0.3)
        << "seconds of processor time while paused for 3 s";
    RgbImage later;
    ASSERT_TRUE(press("p"));
    ASSERT_TRUE(waitForSnapshot("snap_632_x_576_2.png", later));
    EXPECT_EQ(meanDifference(paused, later), 0.0) << "the picture moved while paused";

    // That the time then goes on from where it stood is the scene clock's (its own tests); here
    // the frames come again.
    ASSERT_TRUE(press("space"));
    ASSERT_TRUE(drawingGoesOn(window)) << "no drawing after the pause";
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
}

// The difference of two pictures of one size over the rows first to last.
double rowsDifference(const RgbImage& a, const RgbImage& b, int first, int last) {
    double sum = 0.0;
    for (int y = first; y < last; ++y) {
        for (int i = 0; i < a.width * 3; ++i) {
            sum += std::abs(a.pixels[std::size_t(y * a.width * 3 + i)] -
                            b.pixels[std::size_t(y * a.width * 3 + i)]);
        }
    }
    return sum / double(std::max(1, (last - first) * a.width * 3));
}

// I lays the names and the keys over the picture for a few seconds, at the bottom; a snapshot
// taken meanwhile holds the picture alone. Paused, the screen and the snapshot are the same
// picture but for the overlay.
TEST_F(Program, IShowsTheNamesAndKeysOverThePictureAndASnapshotHoldsThePictureAlone) {
    Window window = startAndShowWindow({"--window"}, nullptr, {632, 576});
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(press("space"));
    ASSERT_GE(probed.waitForFramesToStop(stepSeconds), 0) << "frames go on while paused";
    const std::int64_t keys = probed.keysTaken();
    ASSERT_TRUE(press("i"));
    ASSERT_NE(probed.waitForKeyTaken(keys, stepSeconds), 0);
    ASSERT_TRUE(probed.waitForMoreFrames(2, stepSeconds));
    RgbImage screen;
    ASSERT_TRUE(session.capture(window, screen));
    RgbImage snapshot;
    ASSERT_TRUE(press("p"));
    ASSERT_TRUE(waitForSnapshot("snap_632_x_576_1.png", snapshot));
    ASSERT_EQ(screen.height, snapshot.height);
    // The overlay is three lines in a box at the bottom, within its lowest 120 rows.
    EXPECT_EQ(rowsDifference(screen, snapshot, 0, 576 - 120), 0.0) << "above the overlay";
    EXPECT_GT(rowsDifference(screen, snapshot, 576 - 100, 576 - 30), 5.0)
        << "no overlay on the screen";
    // It goes after a few seconds, paused or not.
    EXPECT_TRUE(waitUntil(
        [&] {
            return session.capture(window, screen) &&
                   rowsDifference(screen, snapshot, 0, 576) == 0.0;
        },
        stepSeconds))
        << "the overlay stays";
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
}

TEST_F(Program, F1InAWindowedRunFallsBackToTheFullRequestedSizeAfterARefusedMode) {
    Window first = startAndShowWindow({}, "Escape", {632, 576});
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(press("F1"));
    // The display has no 640 x 640 mode.
    ASSERT_TRUE(session.answerBox("Error", "Return", stepSeconds)) << "no mode-switch error";
    Window large = waitForWindow({640, 640, false, first});
    ASSERT_NE(large, 0u);
    expectFrameAtTopLeft(place);
    ASSERT_TRUE(press("F1"));
    Window small = waitForWindow({632, 576, false, large});
    ASSERT_NE(small, 0u);
    expectFrameAtTopLeft(place);
    EXPECT_EQ(session.findWindow("Error"), 0u);
}

struct Ending {
    const char* name;
    void (*end)(XSession& session, Window window, pid_t program);
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

void sendCloseRequest(XSession& session, Window window) {
    // What the frame's close button does: the window manager is asked to close the window.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(session.display, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2;  // from a pager or the like: a direct user action
    XSendEvent(session.display, DefaultRootWindow(session.display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(session.display);
}

const Ending endings[] = {
    {"Escape",
     [](XSession& session, Window, pid_t) {
         session.xdotool({"key", "Escape"});
     }},
    {"CloseButton",
     [](XSession& session, Window window, pid_t) { sendCloseRequest(session, window); }},
    {"AltF4",
     [](XSession& session, Window, pid_t) {
         session.xdotool({"key", "alt+F4"});
     }},
    {"Sigterm", [](XSession&, Window, pid_t program) { kill(program, SIGTERM); }},
};

class ProgramEnding : public Program, public testing::WithParamInterface<Ending> {};

TEST_P(ProgramEnding, EndsTheRunWithStatusZero) {
    Window window = startAndShowWindow({}, "Escape", {632, 576});
    ASSERT_NE(window, 0u);
    GetParam().end(session, window, run.process.pid);
    EXPECT_TRUE(endsWithStatus(0)) << "status " << run.process.exitStatus;
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramEnding, testing::ValuesIn(endings),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return info.param.name;
                         });

TEST_F(Program, MinimisedItDrawsNothingAndWaitsWithoutProcessorTime) {
    Window window = startAndShowWindow({}, "Escape", {632, 576});
    ASSERT_NE(window, 0u);
    const std::int64_t minimises = probed.minimisesTaken();
    ASSERT_TRUE(session.xdotool({"windowminimize", "--sync", std::to_string(window)}));
    // Once the program has taken the minimise it draws no further frame; measuring starts then.
    ASSERT_TRUE(waitUntil([&] { return probed.minimisesTaken() > minimises; }, stepSeconds))
        << "the program never saw its window minimised";
    // A frame already under way when the minimise came may still be shown; then none comes.
    std::int64_t frames = probed.waitForFramesToStop(stepSeconds);
    ASSERT_GE(frames, 0) << "frames go on while minimised";
    const double before = processorSeconds(run.process.pid);
    // Time passing while minimised is what is measured: the sleep is the test. A loaded machine
    // only makes the program wait longer; the processor time it takes meanwhile is its own.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double used = processorSeconds(run.process.pid) - before;
    EXPECT_EQ(probed.frames(), frames) << "frames drawn while minimised";
    EXPECT_LT(used, 0.3) << "seconds of processor time while minimised for 3 s";

    ASSERT_TRUE(session.xdotool({"windowactivate", "--sync", std::to_string(window)}));
    EXPECT_TRUE(drawingGoesOn(window)) << "no drawing after restoring";
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string logText(const ProgramRun& run) {
    return fileBytes(run.log);
}

TEST_F(Program, ASecondRunInTheSameDirectoryKeepsTheFirstRunsSnapshotAndPassesByWhatIsInTheWay) {
    Window window = startAndShowWindow({"--window"}, nullptr, {632, 576});
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(press("p"));
    RgbImage image;
    ASSERT_TRUE(waitForSnapshot("snap_632_x_576_1.png", image));
    ASSERT_TRUE(press("Escape"));
    ASSERT_TRUE(endsWithStatus(0));
    const std::string firstBytes = fileBytes(run.file("snap_632_x_576_1.png"));
    EXPECT_NE(logText(run).find("Saved snapshot snap_632_x_576_1.png\n"), std::string::npos)
        << logText(run);

    // The next names are a link out of the folder, a FIFO and a folder.
    const std::string outside = run.directory + ".target";
    { std::ofstream(outside) << "not a snapshot"; }
    ASSERT_EQ(symlink(outside.c_str(), run.file("snap_632_x_576_2.png").c_str()), 0);
    ASSERT_EQ(mkfifo(run.file("snap_632_x_576_3.png").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(run.file("snap_632_x_576_4.png").c_str(), 0755), 0);
    ASSERT_TRUE(probed.startAgain(session, {"--window"}));
    // The server may give the new run's window the id the last run's had.
    window = waitForWindow({632, 576});
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(press("p"));
    ASSERT_TRUE(waitForSnapshot("snap_632_x_576_5.png", image));
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
    EXPECT_EQ(fileBytes(run.file("snap_632_x_576_1.png")), firstBytes);
    EXPECT_EQ(fileBytes(outside), "not a snapshot");
    EXPECT_TRUE(std::filesystem::is_symlink(run.file("snap_632_x_576_2.png")));
    EXPECT_TRUE(std::filesystem::is_fifo(run.file("snap_632_x_576_3.png")));
    EXPECT_TRUE(std::filesystem::is_empty(run.file("snap_632_x_576_4.png")));
    EXPECT_EQ(run.files().size(), 5u);
    EXPECT_NE(logText(run).find("Saved snapshot snap_632_x_576_5.png\n"), std::string::npos)
        << logText(run);
    std::filesystem::remove(outside);
}

TEST_F(Program, ASnapshotThatCannotBeWrittenLeavesNoFileSaysWhyAndUsesItsNumber) {
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("glimmerdale_pictures_" + std::to_string(getpid())))
                                   .string();
    std::filesystem::remove_all(folder);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    Window window = startAndShowWindow({"--window", "--snapshots", folder}, nullptr, {632, 576});
    ASSERT_NE(window, 0u);
    // The folder goes while the program runs; the snapshot has nowhere to go.
    ASSERT_EQ(rmdir(folder.c_str()), 0);
    ASSERT_TRUE(press("p"));
    const std::string lost = folder + "/snap_632_x_576_1.png";
    EXPECT_TRUE(waitUntil(
        [&] {
            return logText(run).find("glimmerdale: snapshot " + lost + " not saved: ") !=
                   std::string::npos;
        },
        stepSeconds))
        << logText(run);
    ASSERT_TRUE(drawingGoesOn(window));

    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(press("p"));
    RgbImage image;
    EXPECT_TRUE(
        waitUntil([&] { return decodePng(folder + "/snap_632_x_576_2.png", image); }, stepSeconds));
    EXPECT_TRUE(run.files().empty());
    ASSERT_TRUE(press("Escape"));
    EXPECT_TRUE(endsWithStatus(0));
    std::filesystem::remove_all(folder);
}

}  // namespace
