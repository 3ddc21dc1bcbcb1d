// The process-wide pseudo-random generator: integers 0 to 32767, reseeded by every new scene and
// by the run before it shuffles the user's photographs.
#pragma once

constexpr int randomMaximum = 32767;

// The generator's state, randomState in random.cpp, is one for the process: set by seedRandom,
// stepped by nextRandom.
void seedRandom(unsigned seed);
int nextRandom();

// The seed every new scene and the run's shuffle take: the clock's second today modulo 256, so
// that each run differs, unless fixSceneSeed has fixed one (--seed), which makes a run the same
// every time.
unsigned sceneSeed();
void fixSceneSeed(unsigned seed);
