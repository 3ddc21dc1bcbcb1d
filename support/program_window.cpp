#include "support/program_window.h"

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
