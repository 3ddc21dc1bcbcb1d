// Program benchmark: the real program under Xvfb with the SDL probe preloaded. Measures process
// start to first frame (less the time the start-up question waits for its answer), the peak
// resident memory, and the processor use of the paced program, full screen and in a window, read
// from /proc while it runs; then the processor use of runs started from the command line, with
// and without a frame cap, in a window and in desktop full screen; and as a screen-saver
// module, start to first frame and SIGTERM to exit.
//
// Prints Markdown table rows; bench/run starts it. "program_bench options" measures the command
// line's runs alone; "program_bench desktop [THREADS]" desktop full screen and the screen-saver
// module on the root window, on screens of 1920 x 1080 and 3840 x 2160, with the llvmpipe threads
// the program chooses or those given; "program_bench wallpaper" the live wallpaper at 1920 x 1080,
// uncovered and covered, beside desktop full screen at 30 frames a second, and on two monitors.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/probed_run.h"

namespace {

constexpr int startRuns = 7;               // starts measured, the median reported
constexpr double cpuWindowSeconds = 10.0;  // how long processor use is watched in each mode
constexpr double waitSeconds = 60.0;

struct StartFigures {
    double toFirstFrameMs;  // process start to the end of the first swap, less the question
    double questionMs;      // time inside the start-up question, not counted
    // Where the time goes, in ms, one after the other:
    double loadMs;        // exec and loading the libraries, up to the probe's constructor
    double toQuestionMs;  // from there into the question (SDL's start among it)
    double toWindowMs;    // from the answer to the first window made
    double toContextMs;   // the GL context
    double toFrameMs;     // the scene (pictures, textures) and drawing the first frame
    double swapMs;        // the first swap
};

// Processor use and frames of a run once it has settled.
struct PacedFigures {
    double cpuShare;         // processor seconds per wall second
    double framesPerSecond;  // frames shown over the same stretch
};

// Lets the run settle for two seconds, then watches it over the measured stretch.
PacedFigures watchSteadyStretch(ProbedRun& probed) {
    const pid_t pid = probed.run.process.pid;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double before = processorSeconds(pid);
    const std::int64_t from = monotonicNs();
    const std::int64_t framesBefore = probed.frames();
    std::this_thread::sleep_for(std::chrono::duration<double>(cpuWindowSeconds));
    const double seconds = double(monotonicNs() - from) * 1e-9;
    return {(processorSeconds(pid) - before) / seconds,
            double(probed.frames() - framesBefore) / seconds};
}

// One run: the program is started and the question answered at once (answer "Return" is Yes,
// full screen; "Escape" No, a window), and the time to the first frame is taken from the probe's
// clock readings. With paced set, the run goes on to watch processor use and frames over a steady
// stretch, and the footprint at its end.
bool measureRun(XSession& session, const char* answer, StartFigures& figures, PacedFigures* paced,
                ProcessFootprint* footprint) {
    ProbedRun probed;
    const std::int64_t launched = monotonicNs();
    if (!probed.start(session, "bench")) {
        std::fprintf(stderr, "program_bench: cannot start %s\n", programPath().c_str());
        return false;
    }
    if (!probed.run.answerStartQuestion(session, answer)) {
        std::fprintf(stderr, "program_bench: no start-up question\n");
        return false;
    }
    if (!probed.waitForMoreFrames(1, waitSeconds)) {
        std::fprintf(stderr, "program_bench: no frame\n");
        return false;
    }
    const ProbeCounters& counters = *probed.counters;
    figures.toFirstFrameMs =
        double(counters.firstFrameEndNs - launched - counters.messageBoxNs) * 1e-6;
    figures.questionMs = double(counters.messageBoxNs) * 1e-6;
    auto ms = [](std::int64_t from, std::int64_t to) { return double(to - from) * 1e-6; };
    const std::int64_t askedNs = counters.firstMessageBoxEndNs - counters.messageBoxNs;
    figures.loadMs = ms(launched, counters.loadedNs);
    figures.toQuestionMs = ms(counters.loadedNs, askedNs);
    figures.toWindowMs = ms(counters.firstMessageBoxEndNs, counters.firstWindowEndNs);
    figures.toContextMs = ms(counters.firstWindowEndNs, counters.firstContextEndNs);
    figures.toFrameMs = ms(counters.firstContextEndNs, counters.firstFrameStartNs);
    figures.swapMs = ms(counters.firstFrameStartNs, counters.firstFrameEndNs);
    if (paced != nullptr) {
        *paced = watchSteadyStretch(probed);
        readFootprint(probed.run.process.pid, *footprint);
    }
    // Ending it is not measured; the end-to-end tests see to Escape.
    probed.stop();
    probed.run.removeFiles();
    return true;
}

// Processor use and frames over a steady stretch of a run started with the arguments, which
// answer the start-up question themselves.
bool measureOptions(XSession& session, const std::vector<std::string>& arguments,
                    PacedFigures& paced) {
    ProbedRun probed;
    if (!probed.start(session, "bench", "", arguments) ||
        !probed.waitForMoreFrames(1, waitSeconds)) {
        std::fprintf(stderr, "program_bench: no frame from the run with options\n");
        return false;
    }
    paced = watchSteadyStretch(probed);
    probed.stop();
    probed.run.removeFiles();
    return true;
}

// The frame cap against the display's pace, in a window and at the desktop's own size.
bool printOptionRows(XSession& session) {
    struct Case {
        const char* name;                    // shown in the table
        std::vector<std::string> arguments;  // the command line
    };
    const Case cases[] = {
        {"--window", {"--window"}},
        {"--window --wedge-once", {"--window", "--wedge-once"}},
        {"--window --max-fps 30", {"--window", "--max-fps", "30"}},
        {"--desktop (1024 x 768)", {"--desktop"}},
        {"--desktop --wedge-once (1024 x 768)", {"--desktop", "--wedge-once"}},
        {"--desktop --max-fps 30 (1024 x 768)", {"--desktop", "--max-fps", "30"}},
    };
    for (const Case& c : cases) {
        PacedFigures paced = {};
        if (!measureOptions(session, c.arguments, paced)) {
            return false;
        }
        std::printf("| processor use, %s | %.0f %% of one core at %.1f frames/s |\n", c.name,
                    paced.cpuShare * 100.0, paced.framesPerSecond);
    }
    return true;
}

// A start as a screen-saver module: --root, drawing on the root window at once with no question,
// then ended with SIGTERM as the daemon ends it. The start is timed from the probe's clock, the
// ending from the signal to the collected exit.
struct ModuleFigures {
    double toFirstFrameMs;  // process start to the end of the first swap
    double loadMs;          // exec and loading the libraries
    double toWindowMs;      // from there to SDL's record of the root window
    double toContextMs;     // the GL context
    double toFrameMs;       // the scene and drawing the first frame
    double swapMs;          // the first swap
    double toExitMs;        // SIGTERM to the process collected
};

bool measureModuleRun(XSession& session, ModuleFigures& figures) {
    ProbedRun probed;
    const std::int64_t launched = monotonicNs();
    if (!probed.start(session, "bench_module", "", {"--root"})) {
        std::fprintf(stderr, "program_bench: cannot start %s --root\n", programPath().c_str());
        return false;
    }
    if (!probed.waitForMoreFrames(1, waitSeconds)) {
        std::fprintf(stderr, "program_bench: no frame in the root window\n");
        return false;
    }
    const ProbeCounters& counters = *probed.counters;
    auto ms = [](std::int64_t from, std::int64_t to) { return double(to - from) * 1e-6; };
    figures.toFirstFrameMs = ms(launched, counters.firstFrameEndNs);
    figures.loadMs = ms(launched, counters.loadedNs);
    figures.toWindowMs = ms(counters.loadedNs, counters.firstWindowEndNs);
    figures.toContextMs = ms(counters.firstWindowEndNs, counters.firstContextEndNs);
    figures.toFrameMs = ms(counters.firstContextEndNs, counters.firstFrameStartNs);
    figures.swapMs = ms(counters.firstFrameStartNs, counters.firstFrameEndNs);
    // Drawing a while first, as the daemon's module does before the user comes back.
    probed.waitForMoreFrames(30, waitSeconds);
    ChildProcess& process = probed.run.process;
    const std::int64_t signalled = monotonicNs();
    kill(process.pid, SIGTERM);
    int status = 0;
    if (waitpid(process.pid, &status, 0) != process.pid) {
        return false;
    }
    figures.toExitMs = ms(signalled, monotonicNs());
    process.ended = true;
    process.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    probed.stop();
    std::filesystem::remove_all(probed.run.directory);
    std::filesystem::remove(probed.run.log);
    if (process.exitStatus != 0) {
        std::fprintf(stderr, "program_bench: the module ended with status %d on SIGTERM\n",
                     process.exitStatus);
        return false;
    }
    return true;
}

void printModuleFigures(XSession& session) {
    std::vector<ModuleFigures> runs;
    for (int run = 0; run < startRuns; ++run) {
        ModuleFigures figures;
        if (!measureModuleRun(session, figures)) {
            return;
        }
        runs.push_back(figures);
    }
    auto byStart = [](const ModuleFigures& a, const ModuleFigures& b) {
        return a.toFirstFrameMs < b.toFirstFrameMs;
    };
    std::sort(runs.begin(), runs.end(), byStart);
    const ModuleFigures& typical = runs[runs.size() / 2];
    std::printf(
        "| process start to first frame, screen-saver module (--root) 1024 x 768 | %.0f ms "
        "(median of %d, slowest %.0f; goal 300): exec and libraries %.0f, to the window %.0f, "
        "GL context %.0f, scene and first frame %.0f, first swap %.0f |\n",
        typical.toFirstFrameMs, startRuns, runs.back().toFirstFrameMs, typical.loadMs,
        typical.toWindowMs, typical.toContextMs, typical.toFrameMs, typical.swapMs);
    std::sort(runs.begin(), runs.end(), [](const ModuleFigures& a, const ModuleFigures& b) {
        return a.toExitMs < b.toExitMs;
    });
    std::printf(
        "| SIGTERM to exit with status 0, screen-saver module | %.0f ms (median of %d, slowest "
        "%.0f; goal 1000) |\n",
        runs[runs.size() / 2].toExitMs, startRuns, runs.back().toExitMs);
}

// Desktop full screen on screens of the desktop sizes, at the render scale and with the llvmpipe
// threads the program chooses there itself, or with the threads given; and the screen-saver
// module drawing on the root window of the same screen, which should cost as much a frame. The
// two runs take turns, three times, and the median of each is given.
bool printDesktopRows(const std::string& logs, const char* threads) {
    if (threads != nullptr) {
        setenv("LP_NUM_THREADS", threads, 1);
    } else {
        unsetenv("LP_NUM_THREADS");
    }
    constexpr int turns = 3;
    for (const char* screen : {"1920x1080x24", "3840x2160x24"}) {
        XSession session;
        if (!session.start(logs, screen)) {
            std::fprintf(stderr, "program_bench: no display server of %s\n", screen);
            return false;
        }
        std::vector<PacedFigures> desktop;
        std::vector<PacedFigures> root;
        for (int turn = 0; turn < turns; ++turn) {
            PacedFigures paced = {};
            if (!measureOptions(session, {"--desktop"}, paced)) {
                return false;
            }
            desktop.push_back(paced);
            if (!measureOptions(session, {"--root"}, paced)) {
                return false;
            }
            root.push_back(paced);
        }
        auto msPerFrame = [](const PacedFigures& paced) {
            return paced.framesPerSecond > 0.0 ? paced.cpuShare * 1000.0 / paced.framesPerSecond
                                               : 0.0;
        };
        auto median = [&](std::vector<PacedFigures> runs) {
            std::sort(runs.begin(), runs.end(), [&](const PacedFigures& a, const PacedFigures& b) {
                return msPerFrame(a) < msPerFrame(b);
            });
            return runs[runs.size() / 2];
        };
        const PacedFigures typicalDesktop = median(desktop);
        const PacedFigures typicalRoot = median(root);
        for (const auto& [name, paced] :
             {std::pair{"--desktop", typicalDesktop}, std::pair{"--root", typicalRoot}}) {
            std::printf(
                "| processor use, %s on a screen of %s, llvmpipe threads %s | %.0f %% of one "
                "core at %.1f frames/s, %.1f ms a frame (median of %d) |\n",
                name, screen, threads != nullptr ? threads : "chosen", paced.cpuShare * 100.0,
                paced.framesPerSecond, msPerFrame(paced), turns);
        }
        std::printf(
            "| processor time a frame, --root against --desktop on %s | %.2f (goal 1.1) |\n",
            screen, msPerFrame(typicalRoot) / msPerFrame(typicalDesktop));
    }
    return true;
}

// The live wallpaper on two monitors of 1024 x 768 on Xorg's dummy driver, a window and a GL
// context on each, drawn one after the other in each frame, beside desktop full screen on one of
// them at the same 30 frames a second: what the second view and the switch between the contexts
// cost.
bool printTwoMonitorRows(const std::string& logs) {
    XSession session;
    if (!session.startWithTwoMonitors(logs)) {
        std::fprintf(stderr, "program_bench: no two-monitor display server\n");
        return false;
    }
    struct Case {
        const char* name;                    // shown in the table
        std::vector<std::string> arguments;  // the command line
    };
    const Case cases[] = {
        {"--desktop --max-fps 30, one of two monitors of 1024 x 768",
         {"--desktop", "--max-fps", "30"}},
        {"--wallpaper, two monitors of 1024 x 768", {"--wallpaper"}},
    };
    constexpr int turns = 3;
    std::vector<PacedFigures> figures[std::size(cases)];
    for (int turn = 0; turn < turns; ++turn) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            PacedFigures paced = {};
            if (!measureOptions(session, cases[i].arguments, paced)) {
                return false;
            }
            figures[i].push_back(paced);
        }
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::sort(
            figures[i].begin(), figures[i].end(),
            [](const PacedFigures& a, const PacedFigures& b) { return a.cpuShare < b.cpuShare; });
        const PacedFigures& typical = figures[i][figures[i].size() / 2];
        // The probe counts every swap: two a frame on two monitors.
        std::printf("| processor use, %s | %.1f %% of one core at %.1f swaps/s (median of %d) |\n",
                    cases[i].name, typical.cpuShare * 100.0, typical.framesPerSecond, turns);
    }
    return true;
}

// The live wallpaper on one monitor of 1920 x 1080 under a window manager, uncovered and fully
// covered by a full-screen window, beside desktop full screen capped at the wallpaper's 30 frames
// a second. The three take turns, three times, and the median of each is given.
bool printWallpaperRows(const std::string& logs) {
    unsetenv("LP_NUM_THREADS");
    XSession session;
    if (!session.start(logs, "1920x1080x24")) {
        std::fprintf(stderr, "program_bench: no display server of 1920 x 1080\n");
        return false;
    }
    struct Case {
        const char* name;                    // shown in the table
        std::vector<std::string> arguments;  // the command line
        bool covered;                        // a full-screen window over it while watched
    };
    const Case cases[] = {
        {"--desktop --max-fps 30", {"--desktop", "--max-fps", "30"}, false},
        {"--wallpaper, uncovered", {"--wallpaper"}, false},
        {"--wallpaper, under a full-screen window", {"--wallpaper"}, true},
    };
    constexpr int turns = 3;
    std::vector<PacedFigures> figures[std::size(cases)];
    for (int turn = 0; turn < turns; ++turn) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            ProbedRun probed;
            if (!probed.start(session, "bench", "", cases[i].arguments) ||
                !probed.waitForMoreFrames(1, waitSeconds)) {
                std::fprintf(stderr, "program_bench: no frame from %s\n", cases[i].name);
                return false;
            }
            Window cover = 0;
            if (cases[i].covered) {
                cover = session.showOrdinaryWindow("cover", true);
            }
            figures[i].push_back(watchSteadyStretch(probed));
            if (cover != 0) {
                XDestroyWindow(session.display, cover);
                XSync(session.display, False);
            }
            probed.stop();
            probed.run.removeFiles();
        }
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::sort(
            figures[i].begin(), figures[i].end(),
            [](const PacedFigures& a, const PacedFigures& b) { return a.cpuShare < b.cpuShare; });
        const PacedFigures& typical = figures[i][figures[i].size() / 2];
        std::printf(
            "| processor use, %s, 1920 x 1080 | %.1f %% of one core at %.1f frames/s "
            "(median of %d) |\n",
            cases[i].name, typical.cpuShare * 100.0, typical.framesPerSecond, turns);
    }
    return printTwoMonitorRows(logs);
}

}  // namespace

int main(int argc, char** argv) {
    // --root draws on the root window only where no daemon names its own.
    unsetenv("XSCREENSAVER_WINDOW");
    const std::string logs =
        (std::filesystem::temp_directory_path() / "glimmerdale_bench").string();
    std::filesystem::create_directories(logs);
    if (argc > 1 && std::string(argv[1]) == "wallpaper") {
        return printWallpaperRows(logs) ? 0 : 1;
    }
    if (argc > 1 && std::string(argv[1]) == "desktop") {
        return printDesktopRows(logs, argc > 2 ? argv[2] : nullptr) ? 0 : 1;
    }
    XSession session;
    if (!session.start(logs)) {
        std::fprintf(stderr, "program_bench: no display server\n");
        return 1;
    }
    if (argc > 1 && std::string(argv[1]) == "options") {
        return printOptionRows(session) ? 0 : 1;
    }
    struct Mode {
        const char* name;    // shown in the table
        const char* answer;  // to the start-up question
    };
    const Mode modes[] = {{"full screen 1024 x 768", "Return"}, {"window 632 x 576", "Escape"}};
    for (Mode mode : modes) {
        std::vector<StartFigures> runs;
        for (int run = 0; run < startRuns; ++run) {
            StartFigures figures;
            if (!measureRun(session, mode.answer, figures, nullptr, nullptr)) {
                return 1;
            }
            runs.push_back(figures);
        }
        std::sort(runs.begin(), runs.end(), [](const StartFigures& a, const StartFigures& b) {
            return a.toFirstFrameMs < b.toFirstFrameMs;
        });
        // The median start, and where its time went.
        const StartFigures& typical = runs[runs.size() / 2];
        std::printf(
            "| process start to first frame, %s | %.0f ms (median of %d, slowest %.0f): "
            "exec and libraries %.0f, to the question %.0f, answer to window %.0f, GL "
            "context %.0f, scene and first frame %.0f, first swap %.0f |\n",
            mode.name, typical.toFirstFrameMs, startRuns, runs.back().toFirstFrameMs,
            typical.loadMs, typical.toQuestionMs, typical.toWindowMs, typical.toContextMs,
            typical.toFrameMs, typical.swapMs);
    }
    printModuleFigures(session);
    for (Mode mode : modes) {
        StartFigures figures;
        PacedFigures paced = {};
        ProcessFootprint footprint = {};
        if (!measureRun(session, mode.answer, figures, &paced, &footprint)) {
            return 1;
        }
        std::printf("| processor use, paced, %s | %.0f %% of one core at %.1f frames/s |\n",
                    mode.name, paced.cpuShare * 100.0, paced.framesPerSecond);
        std::printf("| peak resident memory, %s | %.1f MiB |\n", mode.name,
                    double(footprint.peakKiB) / 1024.0);
    }
    return printOptionRows(session) ? 0 : 1;
}
