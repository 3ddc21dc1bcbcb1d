#include "scene/random.h"

#include <cstdint>
#include <ctime>

namespace {

std::uint32_t randomState = 1;
bool seedFixed = false;
unsigned fixedSeed = 0;

}  // namespace

void seedRandom(unsigned seed) {
    randomState = seed;
}

// A linear congruential generator whose upper bits give the 15-bit result; the low bits of such
// a generator cycle too quickly to be used.
int nextRandom() {
    randomState = randomState * 214013u + 2531011u;
    return int((randomState >> 16) & 0x7fffu);
}

unsigned sceneSeed() {
    return seedFixed ? fixedSeed : unsigned(std::time(nullptr) % 256);
}

void fixSceneSeed(unsigned seed) {
    seedFixed = true;
    fixedSeed = seed;
}
