#include "shell/x11/x_errors.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace {

constexpr int lostDisplayStatus = 1;   // exit status after a protocol error or a lost server
constexpr unsigned long noWindow = 0;  // an empty slot: X never names a window 0

// The record of what the policy needs to know: written on the thread that makes and closes
// windows, read in the error callback on whichever thread Xlib reads the error; plain atomic
// words, no lock.
static_assert(std::atomic<unsigned long>::is_always_lock_free, "read inside Xlib's callback");
struct XErrorRecord {
    std::atomic<unsigned long> closedWindows[closedWindowsRemembered];  // ring of X windows
    std::atomic<unsigned> nextClosedSlot;  // where the next closed window is written
    std::atomic<long> passedOver;          // errors that were passed over
    std::atomic<unsigned long> watchedWindows[watchedWindowsAtOnce];  // another program's, ours
    std::atomic<bool> watchedLost;       // an error named a watched window
    std::atomic<int> passedMajorOpcode;  // an extension whose refusals are passed over; 0 none
};
XErrorRecord xErrorRecord = {};

void say(const char* text, std::size_t length) {
    if (write(STDERR_FILENO, text, length) < 0) {
        // Nothing more can be said; the status tells the rest.
    }
}

bool isWatched(unsigned long resource) {
    for (const std::atomic<unsigned long>& slot : xErrorRecord.watchedWindows) {
        if (resource != noWindow && slot.load(std::memory_order_relaxed) == resource) {
            return true;
        }
    }
    return false;
}

// No request, no reply and nothing that might take a lock Xlib holds: a line of text and the end.
// exit() would run the GL library's destructors, which talk to the server again.
int endOnError(Display*, XErrorEvent* error) {
    if (isWatched(error->resourceid)) {
        xErrorRecord.watchedLost.store(true, std::memory_order_relaxed);
        xErrorRecord.passedOver.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    const int passedMajor = xErrorRecord.passedMajorOpcode.load(std::memory_order_relaxed);
    if (!xErrorEndsRun(error->resourceid) ||
        (passedMajor != 0 && error->request_code == passedMajor)) {
        xErrorRecord.passedOver.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    char line[160];
    const int length = std::snprintf(line, sizeof line,
                                     "glimmerdale: the X server refused request %d.%d (error %d, "
                                     "resource 0x%lx); the window is gone or unusable\n",
                                     int(error->request_code), int(error->minor_code),
                                     int(error->error_code), error->resourceid);
    if (length > 0) {
        say(line, length < int(sizeof line) ? std::size_t(length) : sizeof line - 1);
    }
    _exit(lostDisplayStatus);
}

// Without a display server nothing more can happen; Xlib does not come back from this handler.
int endWithoutDisplay(Display*) {
    static const char line[] = "glimmerdale: the connection to the display server was lost\n";
    say(line, sizeof line - 1);
    _exit(lostDisplayStatus);
}

int passOver(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

void endRunOnXErrors() {
    XSetErrorHandler(endOnError);
    XSetIOErrorHandler(endWithoutDisplay);
}

void ignoreXErrors() {
    XSetErrorHandler(passOver);
}

void noteWindowMade(unsigned long xWindow) {
    for (std::atomic<unsigned long>& slot : xErrorRecord.closedWindows) {
        unsigned long expected = xWindow;
        slot.compare_exchange_strong(expected, noWindow, std::memory_order_relaxed);
    }
}

void noteWindowClosing(unsigned long xWindow) {
    noteResourceFreed(xWindow);
}

void noteResourceFreed(unsigned long resource) {
    if (resource == noWindow) {
        return;
    }
    const unsigned slot = xErrorRecord.nextClosedSlot.fetch_add(1, std::memory_order_relaxed);
    xErrorRecord.closedWindows[slot % closedWindowsRemembered].store(resource,
                                                                     std::memory_order_relaxed);
}

void watchWindow(int place, unsigned long xWindow) {
    if (place >= 0 && place < watchedWindowsAtOnce) {
        xErrorRecord.watchedWindows[place].store(xWindow, std::memory_order_relaxed);
    }
}

bool watchedWindowLost() {
    return xErrorRecord.watchedLost.load(std::memory_order_relaxed);
}

void passOverRequestsOf(int majorOpcode) {
    xErrorRecord.passedMajorOpcode.store(majorOpcode, std::memory_order_relaxed);
}

void endPassingOverRequests() {
    xErrorRecord.passedMajorOpcode.store(0, std::memory_order_relaxed);
}

bool xErrorEndsRun(unsigned long resource) {
    if (resource == noWindow) {
        return true;
    }
    for (const std::atomic<unsigned long>& slot : xErrorRecord.closedWindows) {
        if (slot.load(std::memory_order_relaxed) == resource) {
            return false;
        }
    }
    return true;
}

long passedOverXErrors() {
    return xErrorRecord.passedOver.load(std::memory_order_relaxed);
}
