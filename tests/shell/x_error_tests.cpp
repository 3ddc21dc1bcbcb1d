// The program's X error handler against a real display server, in this process: the windows are
// made and closed by the shell as in a run, and the refused requests come from a connection of
// their own, as SDL's wake-up events do. An error about a window the program closed is survived;
// any other ends the run with status 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "shell/gl_window.h"
#include "shell/program.h"
#include "shell/run_options.h"
#include "shell/x11/x_errors.h"
#include "support/program_session.h"

namespace {

// Sends an empty client message to the window from a fresh connection and waits for the server
// to have answered it: a window that no longer exists makes the server refuse the request, and
// the installed handler hears of it here.
void sendToWindow(const std::string& displayName, Window window) {
    Display* display = XOpenDisplay(displayName.c_str());
    ASSERT_NE(display, nullptr);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.format = 8;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
}

// A window of another program, made on that connection and destroyed again at once, as when the
// desktop takes one away.
Window destroyedWindowOf(Display* other) {
    const Window window =
        XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow(other, window);
    XSync(other, False);
    return window;
}

int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

// The test's own look at the server's windows, which may vanish while it looks: its refusals
// are not the program's business, so the program's handler is set aside meanwhile.
Window findProgramWindow(XSession& session) {
    const XErrorHandler program = XSetErrorHandler(ignoreError);
    const Window window = session.findWindow("Glimmerdale");
    XSetErrorHandler(program);
    return window;
}

class XErrors : public testing::Test {
  protected:
    void SetUp() override {
        std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        logDirectory = (std::filesystem::temp_directory_path() /
                        ("glimmerdale_xerrors_" + std::to_string(getpid()) + "_" + test))
                           .string();
        std::filesystem::create_directories(logDirectory);
        ASSERT_TRUE(session.start(logDirectory)) << "no display server";
        setenv("DISPLAY", session.displayName.c_str(), 1);
        application.className = "OpenGL";
        application.options = &options;
        record.application = &application;
        record.title = "Glimmerdale";
        record.requestedWidth = 640;
        record.requestedHeight = 640;
        record.colorBits = 32;
        currentGLWindow = &record;  // as the entry has it, for the start of the video system
        ASSERT_TRUE(registerWindowClass(application));
        registered = true;
    }

    void TearDown() override {
        if (record.window != nullptr) {
            destroyGLWindow(record);
        }
        if (registered) {
            unregisterWindowClass(application);
        }
        currentGLWindow = nullptr;
        if (!HasFailure()) {
            std::filesystem::remove_all(logDirectory);
        }
    }

    // Makes the record's window and gives its number on the server.
    Window openWindow() {
        int width = 0;
        int height = 0;
        EXPECT_TRUE(createGLWindow(record, width, height));
        Window window = 0;
        waitUntil([&] { return (window = findProgramWindow(session)) != 0; }, 30.0);
        EXPECT_NE(window, 0u) << "the window is not on the server";
        return window;
    }

    std::string logDirectory;
    XSession session;
    RunOptions options;
    Application application = {};
    GLWindow record = {};
    bool registered = false;
};

TEST_F(XErrors, RefusedRequestsForWindowsTheProgramClosedAreSurvived) {
    // As F1 does it: each window closed and the next made at once.
    std::vector<Window> closed;
    for (int toggle = 0; toggle < 3; ++toggle) {
        closed.push_back(openWindow());
        destroyGLWindow(record);
        ASSERT_TRUE(waitUntil([&] { return findProgramWindow(session) == 0; }, 30.0));
    }
    const Window shown = openWindow();
    ASSERT_NE(shown, 0u);

    const long before = passedOverXErrors();
    for (Window window : closed) {
        sendToWindow(session.displayName, window);
    }
    EXPECT_EQ(passedOverXErrors() - before, long(closed.size()))
        << "each closed window's refusal is heard and passed over";
    EXPECT_TRUE(xErrorEndsRun(shown)) << "the shown window is not among the closed ones";
    EXPECT_EQ(findProgramWindow(session), shown);
}

// The same refusal about a window that was never the program's: a window of another program,
// destroyed, as when the desktop takes one away.
TEST_F(XErrors, ARefusedRequestForAnyOtherWindowEndsTheRunWithStatusOne) {
    ASSERT_NE(openWindow(), 0u);
    Display* other = XOpenDisplay(session.displayName.c_str());
    ASSERT_NE(other, nullptr);
    const Window foreign = destroyedWindowOf(other);
    EXPECT_EXIT(sendToWindow(session.displayName, foreign), testing::ExitedWithCode(1),
                "the window is gone");
    XCloseDisplay(other);
}

// SDL's connections close last of all in a run, once SDL has put back the handler it found when it
// started, and a refusal still unread on one is read only then: it meets that handler.
TEST_F(XErrors, RefusalsReadAsTheVideoSystemEndsMeetTheProgramsHandler) {
    const Window closed = openWindow();
    ASSERT_NE(closed, 0u);
    destroyGLWindow(record);
    ASSERT_TRUE(waitUntil([&] { return findProgramWindow(session) == 0; }, 30.0));
    Display* other = XOpenDisplay(session.displayName.c_str());
    ASSERT_NE(other, nullptr);
    const Window foreign = destroyedWindowOf(other);
    unregisterWindowClass(application);
    registered = false;

    const long before = passedOverXErrors();
    EXPECT_EXIT(
        {
            sendToWindow(session.displayName, closed);
            std::exit(passedOverXErrors() - before == 1 ? 0 : 2);
        },
        testing::ExitedWithCode(0), "")
        << "a refusal about the window the run closed ends it as the run ends";
    EXPECT_EXIT(sendToWindow(session.displayName, foreign), testing::ExitedWithCode(1),
                "the window is gone")
        << "any other refusal ends it with the program's own word";
    XCloseDisplay(other);
}

// Window numbers are the server's to hand out again; the record must not outlive the window.
TEST(ClosedWindowRecord, AWindowNumberMadeAgainCountsAsOpen) {
    constexpr unsigned long window = 0x7e00001;
    ASSERT_TRUE(xErrorEndsRun(window));
    noteWindowClosing(window);
    EXPECT_FALSE(xErrorEndsRun(window));
    noteWindowMade(window);
    EXPECT_TRUE(xErrorEndsRun(window));
}

TEST(ClosedWindowRecord, KeepsTheLastClosedWindowsInBoundedMemory) {
    constexpr unsigned long first = 0x7f00001;
    noteWindowClosing(first);
    for (int k = 1; k < closedWindowsRemembered; ++k) {
        noteWindowClosing(first + 5 * k);
    }
    EXPECT_FALSE(xErrorEndsRun(first)) << "still among the last " << closedWindowsRemembered;
    noteWindowClosing(first + 5 * closedWindowsRemembered);
    EXPECT_TRUE(xErrorEndsRun(first)) << "the oldest gives way to the newest";
    EXPECT_FALSE(xErrorEndsRun(first + 5 * closedWindowsRemembered));
    EXPECT_TRUE(xErrorEndsRun(0)) << "no window";
}

}  // namespace
