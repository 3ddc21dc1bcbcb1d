// The swaps of a program that swaps through libGL or libEGL itself (glxgears, the GL screen
// savers), counted by a small library preloaded into it into a file that the watching benchmark or
// test maps too: the record, and mapping the file. The program is not changed; the library only
// wraps glXSwapBuffers and eglSwapBuffers, and optionally holds the swaps to a pace for a program
// that has no pace of its own.
#pragma once

#include <cstdint>

// The file the preloaded library maps its count into; without it the library only passes calls on.
constexpr const char* swapCountFileVariable = "GLIMMERDALE_SWAP_COUNT_FILE";
// Frames a second the library holds the swaps to, on a fixed grid, when set: for a program that
// draws as fast as it can and has no option to wait between frames (glxgears).
constexpr const char* swapPaceVariable = "GLIMMERDALE_SWAP_PACE";

struct SwapCount {
    std::int64_t swaps;        // glXSwapBuffers calls returned so far
    std::int64_t firstSwapNs;  // CLOCK_MONOTONIC when the first swap returned; 0 before
    std::int64_t lastSwapNs;   // when the last one returned
};

// Maps the count's file: create makes it anew, zeroed, for the watcher. Null on failure.
SwapCount* mapSwapCount(const char* path, bool create);
void unmapSwapCount(SwapCount* count);
// The swaps so far, as the library last wrote them; 0 for no count.
std::int64_t swapsSoFar(const SwapCount* count);
