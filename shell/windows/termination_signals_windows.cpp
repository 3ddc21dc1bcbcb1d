// Windows has no termination signals: a console's Ctrl+C, Ctrl+Break and close, and the session's
// end, come to a console control handler on a thread of their own, and end the run the way a
// close request does. A modal box is Windows' own and ends with the process.
#include <windows.h>

#include <atomic>

#include "shell/termination_signals.h"

namespace {

std::atomic<bool> terminationRequested{false};  // asked and not yet answered
std::atomic<bool> terminationSeen{false};       // asked at some time in the run

BOOL WINAPI onConsoleControl(DWORD) {
    if (!terminationSeen.exchange(true)) {
        terminationRequested = true;
    }
    return TRUE;
}

}  // namespace

void catchTerminationSignals() {
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

bool takeTerminationRequest() {
    return terminationRequested.exchange(false);
}

bool terminationPending() {
    return terminationRequested;
}

void beginModalBox(int) {}
void endModalBox() {}
