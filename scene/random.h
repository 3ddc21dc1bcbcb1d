// The process-wide pseudo-random generator: integers 0 to 32767, reseeded by every new scene.
#pragma once

constexpr int randomMaximum = 32767;

void seedRandom(unsigned seed);
int nextRandom();
