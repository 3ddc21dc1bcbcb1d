#include "support/sdl_probe_counters.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>

// The steady clock is CLOCK_MONOTONIC.
std::int64_t monotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

ProbeCounters* mapProbeCounters(const char* path, bool create) {
    int file = open(path, create ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR, 0600);
    if (file < 0) {
        return nullptr;
    }
    if (create && ftruncate(file, sizeof(ProbeCounters)) != 0) {
        close(file);
        return nullptr;
    }
    void* mapped =
        mmap(nullptr, sizeof(ProbeCounters), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    // The mapping keeps the file open on its own.
    close(file);
    return mapped == MAP_FAILED ? nullptr : static_cast<ProbeCounters*>(mapped);
}

void unmapProbeCounters(ProbeCounters* counters) {
    if (counters != nullptr) {
        munmap(counters, sizeof(ProbeCounters));
    }
}
