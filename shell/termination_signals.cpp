#include "shell/termination_signals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstddef>

namespace {

constexpr int noBox = -1000;          // modalBoxStatus while no box is up
constexpr unsigned graceSeconds = 5;  // from the signal to the forced end
constexpr int forcedEndStatus = 1;    // exit status when the run had to be ended

// The run's signals: read and written by the handlers on whichever thread a signal comes to.
struct RunSignals {
    volatile sig_atomic_t terminationRequested;  // a signal came and is not yet answered
    volatile sig_atomic_t terminationSeen;       // a signal came at some time in the run
    volatile sig_atomic_t modalBoxStatus;        // exit status while a box is up
    pid_t programProcess;                        // the process that installed the handlers
};
RunSignals runSignals = {0, 0, noBox, 0};

void say(const char* text, std::size_t length) {
    if (write(STDERR_FILENO, text, length) < 0) {
        // Nothing more can be said; the status tells the rest.
    }
}

void endAfterGrace(int) {
    static const char text[] = "glimmerdale: the run did not end after the signal; ending it\n";
    say(text, sizeof text - 1);
    _exit(forcedEndStatus);
}

// Only async-signal-safe calls: the signal may come to any thread, at any point of the run.
void onTerminationSignal(int) {
    if (runSignals.modalBoxStatus != noBox) {
        _exit(runSignals.modalBoxStatus);
    }
    if (runSignals.terminationSeen) {
        // Asked again (timeout signals the program and then its group): the orderly end is
        // already under way, and only the grace's alarm says it is not coming.
        return;
    }
    runSignals.terminationSeen = 1;
    runSignals.terminationRequested = 1;
    alarm(graceSeconds);
}

// A child forked while a box is up draws that box: it ends with the program, however that ends.
void childOfModalBox() {
    if (runSignals.modalBoxStatus == noBox) {
        return;
    }
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program may have ended before the line above took effect.
    if (getppid() != runSignals.programProcess) {
        _exit(0);
    }
}

}  // namespace

void catchTerminationSignals() {
    runSignals.programProcess = getpid();
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Blocking calls resume: the pump looks for the request itself.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    struct sigaction grace = {};
    grace.sa_handler = endAfterGrace;
    sigemptyset(&grace.sa_mask);
    sigaction(SIGALRM, &grace, nullptr);
    pthread_atfork(nullptr, nullptr, childOfModalBox);
}

bool takeTerminationRequest() {
    if (!runSignals.terminationRequested) {
        return false;
    }
    runSignals.terminationRequested = 0;
    return true;
}

bool terminationPending() {
    return runSignals.terminationRequested != 0;
}

void extendTerminationGrace(unsigned seconds) {
    if (runSignals.terminationSeen) {
        alarm(seconds);
    }
}

void beginModalBox(int exitStatusIfEnded) {
    runSignals.modalBoxStatus = exitStatusIfEnded;
    // A signal that came just before the box is answered now rather than after it.
    if (runSignals.terminationSeen) {
        _exit(exitStatusIfEnded);
    }
}

void endModalBox() {
    runSignals.modalBoxStatus = noBox;
}
