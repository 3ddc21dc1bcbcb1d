// The program in another program's window on a screen of desktop size: it draws as cheaply as
// desktop full screen of that size does, on the same number of llvmpipe threads, into a child
// window of its own on a double-buffered visual without a depth buffer, whatever the visual of
// the window it was given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/program_session.h"
#include "support/rgb_image.h"

// After GoogleTest, whose names X11's macros would take.
#include <GL/glx.h>

namespace {

namespace fs = std::filesystem;

constexpr double startSeconds = 60.0;  // a loaded machine is slow to start the program

struct ForeignCase {
    const char* name;
    bool root;  // --root; otherwise --window-id of a window of the test's own
};

std::vector<Window> childrenOf(Display* display, Window window) {
    std::vector<Window> result;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XSync(display, False);
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        result.assign(children, children + count);
        XFree(children);
    }
    return result;
}

class ForeignVisual : public testing::TestWithParam<ForeignCase> {
  protected:
    void SetUp() override {
        unsetenv("LP_NUM_THREADS");
        unsetenv("XSCREENSAVER_WINDOW");
        work = freshTempDirectory(std::string("foreign_visual_") + GetParam().name);
        ASSERT_TRUE(session.start(work, "1920x1080x24")) << "no display server";
    }
    void TearDown() override {
        stopChild(run.process);
        if (!HasFailure()) {
            run.removeFiles();
            fs::remove_all(work);
        }
    }

    // Mesa names its rasterizer threads "llvmpipe-N"; they are made with the first context.
    int softwareRendererThreads() {
        int threads = 0;
        const std::string tasks = "/proc/" + std::to_string(run.process.pid) + "/task";
        std::error_code error;
        for (const auto& task : fs::directory_iterator(tasks, error)) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            threads += name.rfind("llvmpipe-", 0) == 0 ? 1 : 0;
        }
        return threads;
    }

    // Each rasterizer thread names itself once it runs, so the first names can come before the
    // last; a frame that has moved on the screen has had every thread draw its share of it.
    int threadsOnceDrawing() {
        if (!waitUntil([&] { return softwareRendererThreads() > 0; }, startSeconds) ||
            !screenMovesOn()) {
            return 0;
        }
        return softwareRendererThreads();
    }

    // The middle of the screen, where every way of showing the program draws, changes.
    bool screenMovesOn() {
        RgbImage first;
        if (!session.captureScreen(704, 284, 512, 512, first)) {
            return false;
        }
        return waitUntil(
            [&] {
                RgbImage later;
                return session.captureScreen(704, 284, 512, 512, later) &&
                       meanDifference(first, later) > 1.0;
            },
            startSeconds);
    }

    // The window the test names with --window-id: as big as the screen, on the screen's default
    // visual, whose GL configuration carries a depth buffer.
    Window makeWindow() {
        Display* display = session.display;
        const Window window =
            XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1920, 1080, 0, 0, 0);
        XStoreName(display, window, "the test's window");
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    }

    // A window that appeared among the parent's children since those were listed.
    Window newChild(Window parent, const std::vector<Window>& before) {
        Window found = 0;
        waitUntil(
            [&] {
                for (Window child : childrenOf(session.display, parent)) {
                    XWindowAttributes attributes;
                    if (std::find(before.begin(), before.end(), child) == before.end() &&
                        XGetWindowAttributes(session.display, child, &attributes) &&
                        attributes.map_state == IsViewable) {
                        found = child;
                        return true;
                    }
                }
                return false;
            },
            startSeconds);
        return found;
    }

    // GLX's word on the window's visual.
    int visualAttribute(Window window, int attribute) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(session.display, window, &attributes)) {
            return -1;
        }
        XVisualInfo wanted = {};
        wanted.visualid = XVisualIDFromVisual(attributes.visual);
        int count = 0;
        XVisualInfo* info = XGetVisualInfo(session.display, VisualIDMask, &wanted, &count);
        int value = -1;
        if (info != nullptr && count > 0 &&
            glXGetConfig(session.display, info, attribute, &value) != 0) {
            value = -1;
        }
        if (info != nullptr) {
            XFree(info);
        }
        return value;
    }

    std::string work;
    XSession session;
    ProgramRun run;
};

TEST_P(ForeignVisual, DrawsAsDesktopFullScreenOfThatSizeDoes) {
    ASSERT_TRUE(run.start(session, "desktop", {"--desktop"}));
    const int desktopThreads = threadsOnceDrawing();
    ASSERT_GT(desktopThreads, 0) << "desktop full screen never drew";
    stopChild(run.process);

    const Window parent = GetParam().root ? DefaultRootWindow(session.display) : makeWindow();
    const std::vector<Window> before = childrenOf(session.display, parent);
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", (unsigned long)parent);
    const std::vector<std::string> arguments = GetParam().root
                                                   ? std::vector<std::string>{"--root"}
                                                   : std::vector<std::string>{"--window-id", id};
    ASSERT_TRUE(run.start(session, "foreign", arguments));
    const Window child = newChild(parent, before);
    ASSERT_NE(child, 0u) << "no window of the program's own inside " << id;
    EXPECT_EQ(threadsOnceDrawing(), desktopThreads);

    // The window manager may take a title bar's height off the test's window.
    XWindowAttributes given;
    XWindowAttributes place;
    ASSERT_TRUE(XGetWindowAttributes(session.display, parent, &given));
    ASSERT_TRUE(XGetWindowAttributes(session.display, child, &place));
    EXPECT_EQ(place.width, given.width);
    EXPECT_EQ(place.height, given.height);
    EXPECT_GE(given.height, 1000);
    EXPECT_EQ(visualAttribute(child, GLX_DEPTH_SIZE), 0) << "a depth buffer nothing draws with";
    EXPECT_EQ(visualAttribute(child, GLX_DOUBLEBUFFER), 1);
    if (!GetParam().root) {
        EXPECT_GT(visualAttribute(parent, GLX_DEPTH_SIZE), 0)
            << "the given window's visual has no depth: the case shows nothing";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ForeignVisual,
                         testing::Values(ForeignCase{"root", true}, ForeignCase{"windowId", false}),
                         [](const testing::TestParamInfo<ForeignCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
