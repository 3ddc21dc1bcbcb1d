// The program run under Xvfb with the SDL probe preloaded, so that a test can count its frames,
// windows, GL contexts and texture names, and read its footprint from /proc, while it runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/program_session.h"
#include "support/sdl_probe_counters.h"

struct ProcessFootprint {
    long residentKiB;  // VmRSS
    long peakKiB;      // VmHWM
    int threads;       // tasks of the process
    int openFiles;     // entries of /proc/PID/fd
};

bool readFootprint(pid_t pid, ProcessFootprint& footprint);

struct ProbedRun {
    ProgramRun run;                     // process, current directory and log of the program
    std::string countersPath;           // the probe's shared file
    ProbeCounters* counters = nullptr;  // mapped from countersPath while the run lasts
    std::string program;                // the program file the run starts

    ProbedRun() = default;
    ~ProbedRun();
    ProbedRun(const ProbedRun&) = delete;
    ProbedRun& operator=(const ProbedRun&) = delete;

    // Starts program (a path) with the arguments in a fresh directory named after name; the
    // build's own program when program is empty.
    bool start(const XSession& session, const std::string& name, const std::string& program = "",
               const std::vector<std::string>& arguments = {});
    // As start, on the display of that name (":N"), for a server the test keeps no session with.
    bool startOnDisplay(const std::string& displayName, const std::string& name,
                        const std::vector<std::string>& arguments);
    // Starts the same program again in the same directory, with counters from zero, as a user
    // runs it a second time.
    bool startAgain(const XSession& session, const std::vector<std::string>& arguments = {});
    // The frame counter, read as the probe last wrote it.
    std::int64_t frames() const;
    // Waits until at least count frames more than now have been shown.
    bool waitForMoreFrames(std::int64_t count, double seconds) const;
    // Waits until a frame has been shown whose scene time was read at or after the moment
    // (CLOCK_MONOTONIC, nanoseconds), the clock the scene time is counted on.
    bool waitForFrameDrawnAfter(std::int64_t momentNs, double seconds) const;
    // Waits until a frame has been shown at a scene time of at least sceneSeconds. The scene
    // clock starts before the first frame is drawn, so the time is counted from that frame: the
    // frame shown may be later by as long as the first scene took to make.
    bool waitForSceneTime(double sceneSeconds, double seconds) const;
    // Waits until no frame has come for half a second, and gives the frame count then; -1 when
    // frames still came after seconds. A frame already under way may still be shown first.
    std::int64_t waitForFramesToStop(double seconds) const;
    // Key presses the program has taken from its event queue so far.
    std::int64_t keysTaken() const;
    // Waits until the program has taken more than keys key presses, and gives when it took the
    // last one (CLOCK_MONOTONIC, nanoseconds); 0 when it took none in time.
    std::int64_t waitForKeyTaken(std::int64_t keys, double seconds) const;
    // "Window minimised" events the program has taken from its event queue so far.
    std::int64_t minimisesTaken() const;
    // Waits until the program has made windows windows (counting those already gone).
    bool waitForWindowsCreated(std::int64_t windows, double seconds) const;
    void stop();

  private:
    bool launch(const std::string& displayName, const std::vector<std::string>& arguments);
};

// Waits until the program's window "Glimmerdale" has the keyboard focus, so that keys sent
// from now on reach it: a new window gets the focus only some time after it shows.
bool waitForProgramFocus(XSession& session, double seconds);

// The probe library, as built, with any sanitizer runtime that must be loaded before it.
std::string probePreload();
// The swap counter of support/glx_swap_counter.h, as built, the same way.
std::string swapCounterPreload();
