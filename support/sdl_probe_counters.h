// Counters that the SDL probe keeps about a running program, in a small file shared between the
// program (the probe is preloaded into it) and the test or benchmark that watches it: the record,
// and mapping the file. The program itself is not changed: the probe wraps the SDL and GL entry
// points that it calls.
#pragma once

#include <cstdint>

// The file the probe maps its counters into; without it the probe only passes calls through.
constexpr const char* probeFileVariable = "GLIMMERDALE_PROBE_FILE";

struct ProbeCounters {
    std::int64_t frames;                // buffer swaps so far
    std::int64_t loadedNs;              // CLOCK_MONOTONIC when the probe was loaded, before main
    std::int64_t firstMessageBoxEndNs;  // when the first message box (the question) returned
    std::int64_t firstWindowEndNs;      // when the first SDL_CreateWindow(From) returned
    std::int64_t firstContextEndNs;     // when the first SDL_GL_CreateContext returned
    std::int64_t firstFrameStartNs;     // when the first swap was called: the frame is drawn
    std::int64_t firstFrameEndNs;       // when the first swap returned; 0 before
    std::int64_t messageBoxNs;          // time spent inside message boxes before the first frame
    std::int64_t messageBoxes;          // message boxes shown
    std::int64_t windowsCreated;        // SDL windows made
    std::int64_t windowsDestroyed;      // SDL windows destroyed
    std::int64_t contextsCreated;       // GL contexts made
    std::int64_t contextsDeleted;       // GL contexts deleted
    std::int64_t windowsOutlivedByContext;  // windows destroyed while a GL context still lived
    std::int64_t largestTextureName;        // largest texture name given out in the current window
    std::int64_t largestTextureEver;        // largest texture name given out in any window
    std::int64_t keysTaken;                 // key presses the program took from SDL's event queue
    std::int64_t lastKeyTakenNs;            // when it took the last of them
    std::int64_t minimisesTaken;            // "window minimised" events it took from the queue
    std::int64_t framebuffersMade;          // GL framebuffer objects given out, in every window
};

// CLOCK_MONOTONIC in nanoseconds: the clock of every time in the counters, read alike by the
// program and by its watcher.
std::int64_t monotonicNs();

// Maps the counters file for reading by a watcher: create makes it anew, zeroed. Null on failure.
ProbeCounters* mapProbeCounters(const char* path, bool create);
void unmapProbeCounters(ProbeCounters* counters);
