#include "scene/scene_clock.h"

#include <ctime>

std::int64_t monotonicCounter() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t monotonicCounterFrequency() {
    return 1000000000;
}

ClockCounter clockCounter = {monotonicCounter, monotonicCounterFrequency};
SceneClock sceneClock = {};

float SceneClock::start() {
    if (started) {
        return tick();
    }
    started = true;
    frequency = clockCounter.frequency();
    startCount = read();
    return 0.0f;
}

float SceneClock::tick() {
    std::int64_t elapsed = read() - startCount;
    // Whole seconds and the rest apart: elapsed * 1000 alone would overflow after 106 days of
    // nanoseconds. The result is the same truncated count of milliseconds.
    std::int64_t milliseconds = elapsed / frequency * 1000 + elapsed % frequency * 1000 / frequency;
    return float(double(milliseconds) * double(0.001f));
}

std::int64_t SceneClock::read() {
    if (paused) {
        lastCount = pausedCount;
    } else if (!repeating) {
        lastCount = clockCounter.read();
    }
    return lastCount;
}

void SceneClock::pause() {
    if (paused) {
        return;
    }
    pausedCount = repeating ? lastCount : clockCounter.read();
    paused = true;
}

void SceneClock::resume() {
    if (!paused) {
        return;
    }
    paused = false;
    // The time paused is taken off the clock's start, so the reading goes on from where it stood.
    startCount += clockCounter.read() - pausedCount;
}
