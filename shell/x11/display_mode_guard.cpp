#include "shell/x11/display_mode_guard.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "shell/x11/x_errors.h"

namespace {

constexpr char recordRequest = 'r';   // record the screen and answer
constexpr char recordedAnswer = 'k';  // the record is taken (or cannot be)
constexpr char mendRequest = 'm';     // put back what differs from the record, forget it, answer
constexpr int answerMilliseconds = 2000;  // longest wait for the helper's answer

int guardLine = -1;  // the program's end of the socket to the helper; -1 without a helper

struct CrtcRecord {
    RRCrtc crtc;
    RRMode mode;  // None while the crtc drives nothing
    int x;        // pixels, the crtc's place on the screen
    int y;
    Rotation rotation;
    std::vector<RROutput> outputs;
};

struct ScreenRecord {
    int width;  // pixels of the whole screen
    int height;
    int widthMillimetres;
    int heightMillimetres;
    std::vector<CrtcRecord> crtcs;
};

bool recordScreen(ScreenRecord& record) {
    // A connection of its own each time: a long-held one would report the screen's size as it
    // was when it was opened.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    record = {DisplayWidth(display, screen),
              DisplayHeight(display, screen),
              DisplayWidthMM(display, screen),
              DisplayHeightMM(display, screen),
              {}};
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources != nullptr) {
        for (int i = 0; i < resources->ncrtc; ++i) {
            XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
            if (info == nullptr) {
                continue;
            }
            record.crtcs.push_back(
                {resources->crtcs[i], info->mode, info->x, info->y, info->rotation,
                 std::vector<RROutput>(info->outputs, info->outputs + info->noutput)});
            XRRFreeCrtcInfo(info);
        }
        XRRFreeScreenResources(resources);
    }
    XCloseDisplay(display);
    return resources != nullptr;
}

bool crtcAsRecorded(Display* display, XRRScreenResources* resources, const CrtcRecord& crtc) {
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, crtc.crtc);
    if (info == nullptr) {
        return true;  // gone: nothing to put back
    }
    const bool same = info->mode == crtc.mode && info->x == crtc.x && info->y == crtc.y &&
                      info->rotation == crtc.rotation;
    XRRFreeCrtcInfo(info);
    return same;
}

// The inverse of a mode change: the changed crtcs are switched off, the screen takes its recorded
// size again (a crtc may not stick out of the screen), and the crtcs their recorded modes.
void restoreScreen(const ScreenRecord& record) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return;
    }
    const int screen = DefaultScreen(display);
    const bool sizeChanged = DisplayWidth(display, screen) != record.width ||
                             DisplayHeight(display, screen) != record.height;
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (resources == nullptr) {
        XCloseDisplay(display);
        return;
    }
    XGrabServer(display);
    std::vector<const CrtcRecord*> changed;
    for (const CrtcRecord& crtc : record.crtcs) {
        if (!crtcAsRecorded(display, resources, crtc)) {
            changed.push_back(&crtc);
            XRRSetCrtcConfig(display, resources, crtc.crtc, CurrentTime, 0, 0, None, RR_Rotate_0,
                             nullptr, 0);
        }
    }
    if (!changed.empty() || sizeChanged) {
        XRRSetScreenSize(display, root, record.width, record.height, record.widthMillimetres,
                         record.heightMillimetres);
        for (const CrtcRecord* crtc : changed) {
            std::vector<RROutput> outputs = crtc->outputs;
            XRRSetCrtcConfig(display, resources, crtc->crtc, CurrentTime, crtc->x, crtc->y,
                             crtc->mode, crtc->rotation, outputs.data(), int(outputs.size()));
        }
    }
    XUngrabServer(display);
    XSync(display, False);
    XRRFreeScreenResources(resources);
    XCloseDisplay(display);
}

// The helper's life: it answers the program's requests until the program's end of the socket
// closes, which happens however the program ends, and then puts back an outstanding change.
[[noreturn]] void runGuard(int line) {
    // In a session of its own no terminal's hang-up or Ctrl+C reaches it, but a signal for every
    // process of the program's name (pkill) still does; it outlives them to do its one job.
    signal(SIGHUP, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGTERM, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    ignoreXErrors();
    ScreenRecord record = {};
    bool holding = false;  // a change is outstanding
    char request = 0;
    while (read(line, &request, 1) == 1) {
        if (request == recordRequest) {
            holding = recordScreen(record);
            send(line, &recordedAnswer, 1, MSG_NOSIGNAL);
        } else if (request == mendRequest) {
            if (holding) {
                restoreScreen(record);
            }
            holding = false;
            send(line, &recordedAnswer, 1, MSG_NOSIGNAL);
        }
    }
    if (holding) {
        restoreScreen(record);
    }
    _exit(0);
}

// A child forked by the program (SDL's message boxes are drawn by one) must not hold the line
// open, or the helper would wait for that child too. The program closes it when the helper is gone.
void closeLine() {
    if (guardLine >= 0) {
        close(guardLine);
        guardLine = -1;
    }
}

// Sends the request and waits for the helper's answer. Without one in time the program goes on
// as if it had no helper for this step rather than not at all.
void askAndWait(char request) {
    if (guardLine < 0 || send(guardLine, &request, 1, MSG_NOSIGNAL) != 1) {
        return;
    }
    pollfd answer = {guardLine, POLLIN, 0};
    char reply = 0;
    if (poll(&answer, 1, answerMilliseconds) == 1 && read(guardLine, &reply, 1) != 1) {
        closeLine();
    }
}

}  // namespace

bool startDisplayModeGuard() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    const pid_t helper = fork();
    if (helper < 0) {
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (helper == 0) {
        // A session of its own: a kill of the program's whole process group (a terminal closed,
        // timeout -s KILL) must not take the helper with it.
        setsid();
        close(ends[0]);
        runGuard(ends[1]);
    }
    close(ends[1]);
    guardLine = ends[0];
    pthread_atfork(nullptr, nullptr, closeLine);
    return true;
}

void guardDisplayModeChange() {
    askAndWait(recordRequest);
}

void mendDisplayModeReturned() {
    askAndWait(mendRequest);
}
