// The one clock that drives every motion: float seconds, in whole milliseconds, since the first
// scene of the process started it. Later scenes read the same clock, so time never goes back.
#pragma once

#include <cstdint>

// Where the clock reads its counter. The program uses the monotonic clock; a test can put a
// counter of its own here to move time without sleeping. The one other source of readings is the
// clock's repeating flag, which gives the last one again.
struct ClockCounter {
    std::int64_t (*read)();       // counter value now
    std::int64_t (*frequency)();  // counts per second, fixed
};

std::int64_t monotonicCounter();           // CLOCK_MONOTONIC in nanoseconds
std::int64_t monotonicCounterFrequency();  // 1e9

// The counter the clock reads, process-wide: the monotonic one unless a test has put its own.
extern ClockCounter clockCounter;

struct SceneClock {
    bool started;              // the clock has been started in this process
    std::int64_t startCount;   // counter value when it started
    std::int64_t frequency;    // counts per second
    std::int64_t lastCount;    // counter value of the last reading
    bool repeating;            // readings give lastCount again; only while a frame is redrawn
    bool paused;               // time stands still: readings give pausedCount
    std::int64_t pausedCount;  // counter value when the pause began

    // A new scene's starting time in seconds: 0 for the first scene, the running time later.
    float start();
    // The time now in seconds, in whole milliseconds since the clock started.
    float tick();

    // The counter now, or the last reading again while repeating, or the pause's start while
    // paused.
    std::int64_t read();

    // Stops the time where it is, and lets it go on from there: the time after the pause is the
    // time before it, as if the pause had not been. Each does nothing when already so.
    void pause();
    void resume();
};

// The one clock of the process, started by its first scene and read by every later one.
extern SceneClock sceneClock;
