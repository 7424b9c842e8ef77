// The run's random numbers: a 64-bit Mersenne Twister seeded once from the
// wall clock at nanosecond resolution, so that runs started within the same
// second on a busy board still pick independently.
#pragma once

#include <cstdint>

namespace tagline {

void SeedRandom(uint64_t seed);
// Seeds from the clock.
void Randomize();
// An integer from 0 to n - 1, every one equally likely; 0 when n < 1.
int64_t Random(int64_t n);

}  // namespace tagline
