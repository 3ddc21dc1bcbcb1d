// The window's processor time a frame beside the peers: the program in its window of 632 x 576
// and, in the same run, the GL screen savers of Debian's xscreensaver-gl that draw the same kind
// of picture (gleidescope, glslideshow) in windows of the same size, with glxgears as the floor
// of a GL window. Every one draws on one llvmpipe thread (LP_NUM_THREADS=1) on an Xvfb of its own
// with no window manager, paced as the program paces itself: the program holds the display's rate
// (shell/frame_pacer), the screen savers are given the -delay that brings them nearest the rate
// the program ran at (found before the rounds, from short runs starting at a known delay), and
// glxgears, which has no delay of its own, is held to that rate by the swap counter. Each run
// settles for two seconds, then its processor time (user and system, of its whole process group,
// children included) is read over ten seconds and divided by the frames it showed over the same
// stretch: the program's counted by the SDL probe, the others' by the swap counter preloaded into
// them (support/glx_swap_counter.h). Three interleaved rounds; the median is reported with each
// round's figure, and the X server's own time a frame beside it.
//
// `peer_frame_bench -- ARGS... [-- ARGS...]` adds a row of the program for each list of further
// arguments, given after --window --no-config; a run that shows no frame (an option the build
// does not know) is reported as failed. Prints Markdown table rows; bench/run starts it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/glx_swap_counter.h"
#include "support/png_file.h"
#include "support/probed_run.h"

namespace {

constexpr int rounds = 3;                   // interleaved runs of every contender
constexpr double settleSeconds = 2.0;       // from the first frame to the measured stretch
constexpr double measuredSeconds = 10.0;    // the stretch whose frames and time are counted
constexpr double calibrationSeconds = 4.0;  // each run that finds the rate or a delay
constexpr double firstFrameSeconds = 30.0;  // a run that shows nothing by then has failed
constexpr int knownDelay = 10000;    // microseconds, the screen savers' first calibration run
constexpr int calibrationSteps = 2;  // runs that move a screen saver's delay to the rate
constexpr const char* windowSize = "632x576";  // the program's own window
constexpr const char* screen = "1024x768x24";
constexpr const char* peers = "/usr/libexec/xscreensaver/";

// What one measured stretch of a run gave.
struct Stretch {
    double processorMs;  // the run's processor time a frame
    double serverMs;     // the X server's processor time a frame
    double framesPerSecond;
    std::string window;  // the size of the largest window shown, "WxH"
};

struct Contender {
    std::string name;                  // as the table shows it
    bool isProgram;                    // counted by the SDL probe, not the swap counter
    std::vector<std::string> command;  // the program's arguments, or the peer's command
    bool takesDelay;                   // a screen saver, paced by -delay
    bool pacedByCounter;               // glxgears, held to the rate by the swap counter
    int delay;                         // microseconds between frames, once found
    std::vector<Stretch> stretches;    // each round's
    std::string failure;               // why a run showed no frame; empty while none failed
};

// The processor time of a process group so far, seconds: every live member's user and system
// time, with that of the children it has collected, so that a helper the run starts and ends is
// counted too.
double groupProcessorSeconds(pid_t group) {
    long ticks = 0;
    DIR* folder = opendir("/proc");
    if (folder == nullptr) {
        return -1.0;
    }
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
            continue;
        }
        std::ifstream in(std::string("/proc/") + entry->d_name + "/stat");
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // The command name may hold spaces; the fields after it are plain numbers.
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long processGroup = 0;
        long own = 0;
        for (int index = 3; index <= 17 && fields >> field; ++index) {
            if (index == 5) {
                processGroup = std::stol(field);
            } else if (index >= 14) {
                own += std::stol(field);  // utime, stime, cutime, cstime
            }
        }
        if (processGroup == group) {
            ticks += own;
        }
    }
    closedir(folder);
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

// A display number whose socket is not there.
int freeDisplay() {
    for (int number = 110 + getpid() % 40;; ++number) {
        if (access(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), F_OK) != 0) {
            return number;
        }
    }
}

// An Xvfb of its own for one run, with no window manager.
struct BareServer {
    ChildProcess process;
    std::string display;  // ":N"

    bool start(const std::string& logDirectory) {
        display = ":" + std::to_string(freeDisplay());
        if (!startChild(process,
                        {"Xvfb", display, "-br", "-nolisten", "tcp", "-screen", "0", screen}, "",
                        "", logDirectory + "/xvfb.log")) {
            return false;
        }
        return waitUntil(
            [&] {
                Display* connection = XOpenDisplay(display.c_str());
                if (connection != nullptr) {
                    XCloseDisplay(connection);
                }
                return connection != nullptr;
            },
            10.0);
    }

    ~BareServer() { stopChild(process); }
};

// The largest window shown on the display, or 0.
Window largestWindow(Display* connection, int& width, int& height) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window largest = 0;
    width = 0;
    height = 0;
    if (XQueryTree(connection, DefaultRootWindow(connection), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(connection, children[i], &attributes) &&
                attributes.map_state == IsViewable &&
                attributes.width * attributes.height > width * height) {
                largest = children[i];
                width = attributes.width;
                height = attributes.height;
            }
        }
        XFree(children);
    }
    return largest;
}

// The size of the largest window shown, "WxH" ("none" when there is none), and its pixels as a
// PNG file, to look at what each contender drew.
std::string showWindow(const std::string& display, const std::string& pngPath) {
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr) {
        return "none";
    }
    int width = 0;
    int height = 0;
    const Window window = largestWindow(connection, width, height);
    if (window != 0) {
        if (XImage* pixels = XGetImage(connection, window, 0, 0, unsigned(width), unsigned(height),
                                       AllPlanes, ZPixmap)) {
            std::vector<std::uint8_t> rgb;
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const unsigned long pixel = XGetPixel(pixels, x, y);
                    rgb.insert(rgb.end(), {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8),
                                           std::uint8_t(pixel)});
                }
            }
            XDestroyImage(pixels);
            writePng(pngPath, rgbImage(rgb, width, height));
        }
    }
    XCloseDisplay(connection);
    return window != 0 ? std::to_string(width) + "x" + std::to_string(height) : "none";
}

// A home of the bench's own for the screen savers, whose settings give them the program's own
// four built-in pictures (assets/) to draw, rather than a grab of the bare server's black screen.
std::string peersHome(const std::string& logs) {
    const std::string home = logs + "/home";
    std::filesystem::create_directories(home);
    std::ofstream settings(home + "/.xscreensaver");
    settings << "grabDesktopImages: False\ngrabVideoFrames: False\nchooseRandomImages: True\n"
             << "imageDirectory: " << GLIMMERDALE_SOURCE_DIR << "/assets\n";
    return home;
}

// A run of one contender on its own server, its frames counted either way.
struct Run {
    BareServer server;
    ProbedRun probed;       // the program's
    ChildProcess peer;      // a peer's
    std::string countPath;  // the swap counter's file
    SwapCount* count = nullptr;
    bool isProgram = false;

    Run() = default;
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() {
        if (isProgram) {
            probed.stop();
            probed.run.removeFiles();
        } else {
            stopChild(peer);
            unmapSwapCount(count);
            std::remove(countPath.c_str());
        }
    }

    ChildProcess& process() { return isProgram ? probed.run.process : peer; }
    std::int64_t frames() const { return isProgram ? probed.frames() : swapsSoFar(count); }

    bool start(const Contender& contender, int delay, double pace, const std::string& logs) {
        isProgram = contender.isProgram;
        if (!server.start(logs)) {
            return false;
        }
        if (isProgram) {
            std::vector<std::string> arguments = {"--window", "--no-config"};
            arguments.insert(arguments.end(), contender.command.begin(), contender.command.end());
            return probed.startOnDisplay(server.display, "peer_frame_bench_program", arguments);
        }
        countPath = logs + "/swaps";
        count = mapSwapCount(countPath.c_str(), true);
        if (count == nullptr) {
            return false;
        }
        // The screen savers load their pictures through xscreensaver-getimage, which they look
        // for on the PATH.
        const char* path = std::getenv("PATH");
        std::string preload = swapCounterPreload();
        if (const char* inherited = std::getenv("LD_PRELOAD"); inherited != nullptr && *inherited) {
            preload += std::string(":") + inherited;
        }
        std::vector<std::string> command = {
            "env", "LD_PRELOAD=" + preload, std::string(swapCountFileVariable) + "=" + countPath,
            "HOME=" + peersHome(logs),
            "PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin") + ":" + peers};
        if (pace > 0.0) {
            command.push_back(std::string(swapPaceVariable) + "=" + std::to_string(pace));
        }
        command.insert(command.end(), contender.command.begin(), contender.command.end());
        if (contender.takesDelay) {
            command.insert(command.end(), {"-delay", std::to_string(delay)});
        }
        return startChild(peer, command, logs, server.display, logs + "/peer.log");
    }

    // Waits for the first frame; false when none came, or the run ended first.
    bool firstFrame() {
        return waitUntil([&] { return frames() > 0 || waitForExit(process(), 0.0); },
                         firstFrameSeconds) &&
               frames() > 0;
    }

    // Settles, then watches the stretch; the window is then kept as pngPath.
    bool watch(double seconds, const std::string& pngPath, Stretch& stretch) {
        std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
        const pid_t group = process().pid;
        const double before = groupProcessorSeconds(group);
        const double serverBefore = groupProcessorSeconds(server.process.pid);
        const std::int64_t framesBefore = frames();
        const std::int64_t from = monotonicNs();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double elapsed = double(monotonicNs() - from) * 1e-9;
        const std::int64_t shown = frames() - framesBefore;
        if (shown <= 0 || waitForExit(process(), 0.0)) {
            return false;
        }
        stretch.processorMs = (groupProcessorSeconds(group) - before) * 1000.0 / double(shown);
        stretch.serverMs =
            (groupProcessorSeconds(server.process.pid) - serverBefore) * 1000.0 / double(shown);
        stretch.framesPerSecond = double(shown) / elapsed;
        stretch.window = showWindow(server.display, pngPath);
        return true;
    }
};

// The first line of a run's log, to say why it showed nothing.
std::string firstLogLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line.empty() ? "no output" : line;
}

// One run of the contender: a measured stretch, or the reason there was none.
bool measure(const Contender& contender, int delay, double pace, double seconds,
             const std::string& logs, Stretch& stretch, std::string& failure) {
    Run run;
    std::remove((logs + "/peer.log").c_str());
    if (!run.start(contender, delay, pace, logs)) {
        failure = "could not be started";
        return false;
    }
    if (!run.firstFrame()) {
        const std::string log = contender.isProgram ? run.probed.run.log : logs + "/peer.log";
        failure = "no frame: " + firstLogLine(log);
        return false;
    }
    std::string shot = contender.name;
    std::replace_if(
        shot.begin(), shot.end(), [](char c) { return !std::isalnum(c); }, '_');
    if (!run.watch(seconds, logs + "/" + shot + ".png", stretch)) {
        failure = "stopped drawing";
        return false;
    }
    return true;
}

// The frames a second glxgears said it drew, its last report in the log ("N frames in T seconds
// = R FPS"); 0 when it said none.
double glxgearsOwnRate(const std::string& logs) {
    std::ifstream in(logs + "/peer.log");
    double rate = 0.0;
    for (std::string line; std::getline(in, line);) {
        const std::size_t equals = line.find("= ");
        if (line.find("frames in") != std::string::npos && equals != std::string::npos) {
            rate = std::atof(line.c_str() + equals + 2);
        }
    }
    return rate;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

std::string eachFigure(const std::vector<Stretch>& stretches, double Stretch::*figure,
                       const char* format) {
    std::string each;
    for (const Stretch& stretch : stretches) {
        char text[32];
        std::snprintf(text, sizeof text, format, stretch.*figure);
        each += (each.empty() ? "" : ", ") + std::string(text);
    }
    return each;
}

std::vector<Contender> contenders(int argc, char** argv) {
    std::vector<Contender> all = {{"the program, --window", true, {}, false, false, 0, {}, {}}};
    // Each list of arguments after a "--" is another row of the program.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            all.push_back({"the program, --window", true, {}, false, false, 0, {}, {}});
        } else if (all.size() > 1) {
            all.back().command.push_back(argv[i]);
            all.back().name += std::string(" ") + argv[i];
        }
    }
    for (const char* peer : {"gleidescope", "glslideshow"}) {
        all.push_back({peer,
                       false,
                       {std::string(peers) + peer, "-window", "-geometry", windowSize},
                       true,
                       false,
                       knownDelay,
                       {},
                       {}});
    }
    all.push_back({"glxgears, held to the rate",
                   false,
                   {"glxgears", "-geometry", windowSize},
                   false,
                   true,
                   0,
                   {},
                   {}});
    return all;
}

// The rate the program runs at, and for each screen saver the -delay that brings it nearest it:
// a screen saver's frame takes its drawing and then the delay, so the delay that gives the
// program's period is the delay tried moved by the difference of the periods. Two steps, from the
// known delay and then from the first step's, since a short run's rate wavers by a few frames.
// The rows printed show the screen savers' counted rate against the bound each delay sets, a
// check of the count.
double calibrate(std::vector<Contender>& all, const std::string& logs) {
    Stretch stretch;
    std::string failure;
    if (!measure(all[0], 0, 0.0, calibrationSeconds, logs, stretch, failure)) {
        std::fprintf(stderr, "peer_frame_bench: the program %s\n", failure.c_str());
        return 0.0;
    }
    const double rate = stretch.framesPerSecond;
    std::printf("| the program's rate | %.1f frames/s | | |\n", rate);
    for (Contender& contender : all) {
        if (!contender.takesDelay) {
            continue;
        }
        int delay = knownDelay;
        for (int step = 0; step < calibrationSteps; ++step) {
            if (!measure(contender, delay, 0.0, calibrationSeconds, logs, stretch, failure)) {
                contender.failure = failure;
                break;
            }
            const double periodUs = 1e6 / stretch.framesPerSecond;
            const int next = std::max(0, int(delay + 1e6 / rate - periodUs + 0.5));
            std::printf(
                "| %s at -delay %d | %.1f frames/s counted (at most %.0f by the delay) | "
                "-delay %d next | |\n",
                contender.name.c_str(), delay, stretch.framesPerSecond,
                delay > 0 ? 1e6 / delay : 0.0, next);
            delay = next;
        }
        contender.delay = delay;
    }
    return rate;
}

void printRow(const Contender& contender, double floorMs) {
    if (!contender.failure.empty() || contender.stretches.empty()) {
        std::printf("| %s | failed: %s | | | | | | |\n", contender.name.c_str(),
                    contender.failure.c_str());
        return;
    }
    std::vector<double> ms;
    std::vector<double> serverMs;
    std::vector<double> rates;
    for (const Stretch& stretch : contender.stretches) {
        ms.push_back(stretch.processorMs);
        serverMs.push_back(stretch.serverMs);
        rates.push_back(stretch.framesPerSecond);
    }
    const std::string pacing = contender.takesDelay ? "-delay " + std::to_string(contender.delay)
                               : contender.pacedByCounter ? "the swap counter"
                                                          : "its own pacer";
    const double typical = median(ms);
    std::printf("| %s | %s | %s | %s | %.2f | %s | %.2f | %.2f |\n", contender.name.c_str(),
                contender.stretches[contender.stretches.size() / 2].window.c_str(), pacing.c_str(),
                eachFigure(contender.stretches, &Stretch::framesPerSecond, "%.1f").c_str(), typical,
                eachFigure(contender.stretches, &Stretch::processorMs, "%.2f").c_str(),
                floorMs > 0.0 ? typical / floorMs : 0.0, median(serverMs));
}

}  // namespace

int main(int argc, char** argv) {
    // One llvmpipe thread for every program, the program's own choice in its window too.
    setenv("LP_NUM_THREADS", "1", 1);
    std::vector<Contender> all = contenders(argc, argv);
    const std::string logs = freshTempDirectory("peer_frame_bench");
    std::printf("| calibration | figure | delay | |\n|---|---|---|---|\n");
    const double rate = calibrate(all, logs);
    if (rate <= 0.0) {
        return 1;
    }
    double gearsOwnRate = 0.0;
    for (int round = 0; round < rounds; ++round) {
        for (Contender& contender : all) {
            if (!contender.failure.empty()) {
                continue;
            }
            Stretch stretch;
            const double pace = contender.pacedByCounter ? rate : 0.0;
            if (measure(contender, contender.delay, pace, measuredSeconds, logs, stretch,
                        contender.failure)) {
                contender.stretches.push_back(stretch);
            }
            if (contender.pacedByCounter) {
                gearsOwnRate = glxgearsOwnRate(logs);
            }
        }
    }
    std::printf("| glxgears's own report | %.1f frames/s | | |\n\n", gearsOwnRate);
    std::fprintf(stderr, "peer_frame_bench: each window as its last run left it: %s/*.png\n",
                 logs.c_str());
    std::printf(
        "| one llvmpipe thread | window | pacing | frames/s, each round | processor ms a frame, "
        "median | each round | to gleidescope | Xvfb ms a frame "
        "|\n|---|---|---|---|---|---|---|---|\n");
    double gleidescopeMs = 0.0;
    for (const Contender& contender : all) {
        if (contender.name == "gleidescope" && !contender.stretches.empty()) {
            std::vector<double> ms;
            for (const Stretch& stretch : contender.stretches) {
                ms.push_back(stretch.processorMs);
            }
            gleidescopeMs = median(ms);
        }
    }
    for (const Contender& contender : all) {
        printRow(contender, gleidescopeMs);
    }
    return 0;
}
