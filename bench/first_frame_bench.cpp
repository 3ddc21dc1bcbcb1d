// Start to first frame, the way a person sees it: each program is started on an Xvfb of its own
// (a black root window, no window manager, so that nothing but the program's own pixels can
// appear), and the whole screen is read through MIT-SHM, over and over, until one pixel is not
// black. The program in its window (--window --no-config) and full screen (--fullscreen
// --no-config) against glxgears, the floor of a GL window, and the GL screen savers of Debian's
// xscreensaver-gl in their own windows (-window), where they are installed; the runs interleaved,
// program by program, over seven repeats. `first_frame_bench OTHER` also starts OTHER, another
// build of the program (an earlier commit's, say), the same two ways in the same rounds, so that
// a change is measured against what it changes under the same load.
//
// Prints Markdown table rows; bench/run starts it. Each program chooses its own llvmpipe threads
// unless LP_NUM_THREADS is set.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/program_session.h"

namespace {

constexpr int repeats = 7;              // interleaved starts of every program
constexpr double giveUpSeconds = 15.0;  // a program that shows nothing by then is not counted
constexpr int screenWidth = 1024;       // pixels
constexpr int screenHeight = 768;       // pixels
constexpr const char* peers = "/usr/libexec/xscreensaver/";

struct Contender {
    std::string name;                  // as the table shows it
    std::vector<std::string> command;  // what is started
    std::vector<double> ms;            // start to first non-black pixel, each run
};

// The screen, read through shared memory: a read of the whole screen is a copy, not a request's
// worth of pixels through the socket, so that it can be read every millisecond.
struct SharedScreen {
    Display* display = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment = {};

    bool open(const std::string& name) {
        if (display == nullptr) {
            display = XOpenDisplay(name.c_str());
        }
        if (display == nullptr || !XShmQueryExtension(display)) {
            return false;
        }
        image = XShmCreateImage(display, DefaultVisual(display, 0), 24, ZPixmap, nullptr, &segment,
                                screenWidth, screenHeight);
        if (image == nullptr) {
            return false;
        }
        segment.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * image->height,
                               IPC_CREAT | 0600);
        segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        const bool attached = XShmAttach(display, &segment);
        XSync(display, False);
        shmctl(segment.shmid, IPC_RMID, nullptr);
        return attached;
    }

    bool anythingShown() {
        if (!XShmGetImage(display, DefaultRootWindow(display), image, 0, 0, AllPlanes)) {
            return false;
        }
        for (int y = 0; y < image->height; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
            for (int x = 0; x < image->width; ++x) {
                if ((row[x] & 0xffffffu) != 0) {
                    return true;
                }
            }
        }
        return false;
    }

    ~SharedScreen() {
        if (image != nullptr) {
            XShmDetach(display, &segment);
            XDestroyImage(image);
            shmdt(segment.shmaddr);
        }
        if (display != nullptr) {
            XCloseDisplay(display);
        }
    }
};

// A display number whose socket is not there.
int freeDisplay() {
    for (int number = 70 + getpid() % 40;; ++number) {
        if (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) != 0) {
            return number;
        }
    }
}

// Starts the command and watches the screen until a pixel is not black; milliseconds from the
// start, or a negative value.
double timeProgram(SharedScreen& shared, const std::vector<std::string>& command,
                   const std::string& display, const std::string& logDirectory) {
    ChildProcess program;
    const auto started = std::chrono::steady_clock::now();
    if (!startChild(program, command, logDirectory, display, logDirectory + "/program.log")) {
        return -1.0;
    }
    double ms = -1.0;
    const auto deadline = started + std::chrono::duration<double>(giveUpSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (shared.anythingShown()) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                           started)
                     .count();
            break;
        }
    }
    stopChild(program);
    return ms;
}

// One start of the command on a fresh server; milliseconds to its first non-black pixel, or a
// negative value when none came.
double timeFirstFrame(const std::vector<std::string>& command, const std::string& logDirectory) {
    const std::string display = ":" + std::to_string(freeDisplay());
    ChildProcess server;
    const std::string screen =
        std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24";
    if (!startChild(server, {"Xvfb", display, "-br", "-nolisten", "tcp", "-screen", "0", screen},
                    "", "", logDirectory + "/xvfb.log")) {
        return -1.0;
    }
    double ms = -1.0;
    {
        // Closed before the server goes, which would otherwise end this process.
        SharedScreen shared;
        if (waitUntil([&] { return shared.open(display); }, 10.0) && !shared.anythingShown()) {
            ms = timeProgram(shared, command, display, logDirectory);
        }
    }
    stopChild(server);
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Contender> contenders = {
        {"the program, --window", {programPath(), "--window", "--no-config"}, {}},
        {"glxgears", {"glxgears"}, {}},
        {"the program, --fullscreen", {programPath(), "--fullscreen", "--no-config"}, {}},
    };
    if (argc > 1) {
        const std::string other = argv[1];
        contenders.push_back({"the other build, --window", {other, "--window", "--no-config"}, {}});
        contenders.push_back(
            {"the other build, --fullscreen", {other, "--fullscreen", "--no-config"}, {}});
    }
    for (const char* peer : {"gleidescope", "glslideshow", "kaleidocycle"}) {
        const std::string path = std::string(peers) + peer;
        if (access(path.c_str(), X_OK) == 0) {
            contenders.push_back({peer, {path, "-window"}, {}});
        }
    }
    const std::string logs = freshTempDirectory("first_frame_bench");
    for (int repeat = 0; repeat < repeats; ++repeat) {
        for (Contender& contender : contenders) {
            const double ms = timeFirstFrame(contender.command, logs);
            if (ms >= 0.0) {
                contender.ms.push_back(ms);
            }
        }
    }
    const double floor = median(contenders[1].ms);
    for (const Contender& contender : contenders) {
        std::string each;
        for (double ms : contender.ms) {
            each += (each.empty() ? "" : ", ") + std::to_string(int(ms + 0.5));
        }
        const double ms = median(contender.ms);
        std::printf("| %s | %.0f | %s | %.2f |\n", contender.name.c_str(), ms, each.c_str(),
                    floor > 0.0 ? ms / floor : 0.0);
    }
    return 0;
}
