#include "support/probed_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

long statusField(const std::string& status, const std::string& name) {
    std::size_t at = status.find("\n" + name + ":");
    if (at == std::string::npos) {
        return -1;
    }
    return std::stol(status.substr(at + name.size() + 2));
}

int countEntries(const std::string& folder) {
    std::error_code error;
    int count = 0;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        ++count;
    }
    return error ? -1 : count;
}

}  // namespace

bool readFootprint(pid_t pid, ProcessFootprint& footprint) {
    const std::string folder = "/proc/" + std::to_string(pid);
    std::ifstream in(folder + "/status");
    std::stringstream text;
    text << in.rdbuf();
    const std::string status = "\n" + text.str();
    footprint.residentKiB = statusField(status, "VmRSS");
    footprint.peakKiB = statusField(status, "VmHWM");
    footprint.threads = int(statusField(status, "Threads"));
    footprint.openFiles = countEntries(folder + "/fd");
    return footprint.residentKiB >= 0 && footprint.threads > 0 && footprint.openFiles >= 0;
}

bool waitForProgramFocus(XSession& session, double seconds) {
    Window program = 0;
    auto focused = [&] {
        program = session.findWindow("Glimmerdale");
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(session.display, &focus, &revert);
        return program != 0 && focus == program;
    };
    // Focus is the window manager's to give, and after a storm of keys it sometimes gives none
    // to the new window; a user would click it, so the test hands it the focus itself.
    constexpr double patience = 5.0;  // seconds for the window manager before stepping in
    for (double waited = 0.0; waited < seconds; waited += patience) {
        if (waitUntil(focused, patience)) {
            return true;
        }
        if (program != 0) {
            XSetInputFocus(session.display, program, RevertToParent, CurrentTime);
            XSync(session.display, False);
        }
    }
    return focused();
}

std::string probePreload() {
    return GLIMMERDALE_PROBE_PRELOAD;
}

std::string swapCounterPreload() {
    return GLIMMERDALE_SWAP_COUNTER_PRELOAD;
}

ProbedRun::~ProbedRun() {
    stop();
}

bool ProbedRun::start(const XSession& session, const std::string& name, const std::string& file,
                      const std::vector<std::string>& arguments) {
    run.makeDirectory(name);
    countersPath = run.directory + ".probe";
    program = file.empty() ? programPath() : file;
    return launch(session.displayName, arguments);
}

bool ProbedRun::startOnDisplay(const std::string& displayName, const std::string& name,
                               const std::vector<std::string>& arguments) {
    run.makeDirectory(name);
    countersPath = run.directory + ".probe";
    program = programPath();
    return launch(displayName, arguments);
}

bool ProbedRun::startAgain(const XSession& session, const std::vector<std::string>& arguments) {
    return launch(session.displayName, arguments);
}

bool ProbedRun::launch(const std::string& displayName, const std::vector<std::string>& arguments) {
    unmapProbeCounters(counters);
    counters = mapProbeCounters(countersPath.c_str(), true);
    if (counters == nullptr) {
        return false;
    }
    // What the environment preloads already stays preloaded after the probe: the sanitizer pass
    // keeps Mesa's driver loaded that way.
    std::string preload = probePreload();
    if (const char* inherited = std::getenv("LD_PRELOAD"); inherited != nullptr && *inherited) {
        preload += std::string(":") + inherited;
    }
    // env starts the program in its place, so the process id is the program's.
    std::vector<std::string> command = {"env", "LD_PRELOAD=" + preload,
                                        std::string(probeFileVariable) + "=" + countersPath,
                                        program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return startChild(run.process, command, run.directory, displayName, run.log);
}

std::int64_t ProbedRun::frames() const {
    return counters == nullptr ? 0 : __atomic_load_n(&counters->frames, __ATOMIC_ACQUIRE);
}

bool ProbedRun::waitForMoreFrames(std::int64_t count, double seconds) const {
    const std::int64_t target = frames() + count;
    return waitUntil([&] { return frames() >= target; }, seconds);
}

bool ProbedRun::waitForFrameDrawnAfter(std::int64_t momentNs, double seconds) const {
    // The scene time of a frame is read before it is drawn: the frame being drawn when the clock
    // passes the moment may carry an earlier time, the one after it cannot.
    return waitUntil([&] { return monotonicNs() >= momentNs; }, seconds) &&
           waitForMoreFrames(2, seconds);
}

bool ProbedRun::waitForSceneTime(double sceneSeconds, double seconds) const {
    if (!waitUntil([&] { return frames() > 0; }, seconds)) {
        return false;
    }
    const std::int64_t firstFrame = __atomic_load_n(&counters->firstFrameStartNs, __ATOMIC_ACQUIRE);
    return waitForFrameDrawnAfter(firstFrame + std::int64_t(sceneSeconds * 1e9),
                                  sceneSeconds + seconds);
}

std::int64_t ProbedRun::keysTaken() const {
    return counters == nullptr ? 0 : __atomic_load_n(&counters->keysTaken, __ATOMIC_ACQUIRE);
}

std::int64_t ProbedRun::waitForFramesToStop(double seconds) const {
    std::int64_t seen = frames();
    const bool stopped = waitUntil(
        [&] {
            const std::int64_t before = seen;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            seen = frames();
            return seen == before;
        },
        seconds);
    return stopped ? seen : -1;
}

std::int64_t ProbedRun::waitForKeyTaken(std::int64_t keys, double seconds) const {
    if (!waitUntil([&] { return keysTaken() > keys; }, seconds)) {
        return 0;
    }
    return __atomic_load_n(&counters->lastKeyTakenNs, __ATOMIC_ACQUIRE);
}

std::int64_t ProbedRun::minimisesTaken() const {
    return counters == nullptr ? 0 : __atomic_load_n(&counters->minimisesTaken, __ATOMIC_ACQUIRE);
}

bool ProbedRun::waitForWindowsCreated(std::int64_t windows, double seconds) const {
    return waitUntil(
        [&] {
            return counters != nullptr &&
                   __atomic_load_n(&counters->windowsCreated, __ATOMIC_ACQUIRE) >= windows;
        },
        seconds);
}

void ProbedRun::stop() {
    stopChild(run.process);
    unmapProbeCounters(counters);
    counters = nullptr;
    if (!countersPath.empty()) {
        std::filesystem::remove(countersPath);
    }
}
