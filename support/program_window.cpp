#include "support/program_window.h"

#include <X11/Xutil.h>

#include <cmath>
#include <fstream>

#include "support/png_file.h"

namespace {

constexpr double windowSeconds = 60.0;    // generous: a loaded machine is slow to start
constexpr double drawingSeconds = 30.0;   // for the picture to move on once the window is there
constexpr double snapshotSeconds = 30.0;  // for a snapshot to be written

std::string describe(const WindowWanted& wanted, const WindowPlace& place) {
    return "no focused window of " + std::to_string(wanted.width) + " x " +
           std::to_string(wanted.height) + (wanted.coversScreen ? " covering the screen" : "") +
           "; last seen " + std::to_string(place.width) + " x " + std::to_string(place.height) +
           " at " + std::to_string(place.x) + ", " + std::to_string(place.y);
}

}  // namespace

Window waitForProgramWindow(XSession& session, const WindowWanted& wanted, WindowPlace& place,
                            double seconds) {
    Window window = 0;
    const bool found = waitUntil(
        [&] {
            window = session.findWindow("Glimmerdale");
            return window != 0 && window != wanted.previous && session.windowPlace(window, place) &&
                   place.width == wanted.width && place.height == wanted.height &&
                   (!wanted.coversScreen || (place.x == 0 && place.y == 0)) &&
                   session.hasFocus(window);
        },
        seconds);
    return found ? window : 0;
}

ShownWindow showWindow(XSession& session, ProbedRun& probed, const char* answer,
                       const WindowWanted& wanted) {
    ShownWindow shown;
    if (answer != nullptr && !probed.run.answerStartQuestion(session, answer)) {
        shown.failure = "no start-up question";
        return shown;
    }
    const Window window = waitForProgramWindow(session, wanted, shown.place, windowSeconds);
    if (window == 0) {
        shown.failure = describe(wanted, shown.place);
        return shown;
    }
    if (!session.drawingGoesOn(window, drawingSeconds)) {
        shown.failure = "the picture in the window does not move on";
        return shown;
    }
    shown.window = window;
    return shown;
}

ShownWindow startAndShowWindow(XSession& session, ProbedRun& probed,
                               const std::vector<std::string>& arguments, const char* answer,
                               const WindowWanted& wanted) {
    if (!probed.start(session, "run", "", arguments)) {
        ShownWindow shown;
        shown.failure = "cannot start " + programPath();
        return shown;
    }
    return showWindow(session, probed, answer, wanted);
}

bool snapshotBesideTheScreen(XSession& session, ProbedRun& probed, Window window,
                             const std::string& size, RgbImage& snapshot, RgbImage& screen) {
    for (int attempt = 1; attempt <= 8; ++attempt) {
        const std::string name =
            probed.run.file("snap_" + size + "_" + std::to_string(attempt) + ".png");
        const std::int64_t keys = probed.keysTaken();
        const std::int64_t framesBefore = probed.frames();
        if (!session.xdotool({"key", "p"}) || probed.waitForKeyTaken(keys, snapshotSeconds) == 0 ||
            !session.capture(window, screen)) {
            return false;
        }
        const bool sameFrame = probed.frames() == framesBefore;
        if (!waitUntil([&] { return decodePng(name, snapshot); }, snapshotSeconds)) {
            return false;
        }
        if (sameFrame) {
            return true;
        }
    }
    return false;
}

namespace {

std::string menuEntryWindowClass(const std::string& sourceDirectory) {
    std::ifstream entry(sourceDirectory + "/assets/desktop/io.glimmerdale.Glimmerdale.desktop");
    const std::string key = "StartupWMClass=";
    for (std::string line; std::getline(entry, line);) {
        if (line.rfind(key, 0) == 0) {
            return line.substr(key.size());
        }
    }
    return "";
}

}  // namespace

std::string desktopIdentityFault(XSession& session, Window window,
                                 const std::string& sourceDirectory) {
    const std::string wanted = menuEntryWindowClass(sourceDirectory);
    if (wanted.empty()) {
        return "the menu entry names no StartupWMClass";
    }
    XClassHint hint = {};
    if (!XGetClassHint(session.display, window, &hint)) {
        return "the window has no class";
    }
    const std::string name = hint.res_name != nullptr ? hint.res_name : "";
    const std::string className = hint.res_class != nullptr ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    if (name != wanted || className != wanted) {
        return "the window's class is \"" + name + "\", \"" + className + "\", not " + wanted;
    }
    RgbImage installed;
    const std::string iconPath =
        sourceDirectory + "/assets/desktop/icons/64/io.glimmerdale.Glimmerdale.png";
    if (!decodePng(iconPath, installed)) {
        return "cannot read " + iconPath;
    }
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
    if (!session.windowIcon(window, width, height, argb)) {
        return "the window has no icon";
    }
    if (width != installed.width || height != installed.height) {
        return "the window's icon is " + std::to_string(width) + " x " + std::to_string(height);
    }
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const std::uint32_t pixel = argb[i];
        const float* rgb = &installed.pixels[i * 3];
        if ((pixel >> 24) != 0xFF || ((pixel >> 16) & 0xFF) != std::uint32_t(std::lround(rgb[0])) ||
            ((pixel >> 8) & 0xFF) != std::uint32_t(std::lround(rgb[1])) ||
            (pixel & 0xFF) != std::uint32_t(std::lround(rgb[2]))) {
            return "the window's icon differs from the installed one at pixel " + std::to_string(i);
        }
    }
    return "";
}
