#include "tagline/random.h"

#include <random>

#include "dos/system.h"

namespace tagline {
namespace {

std::mt19937_64 generator;

}  // namespace

void SeedRandom(uint64_t seed) {
  std::seed_seq sequence{static_cast<uint32_t>(seed), static_cast<uint32_t>(seed >> 32)};
  generator.seed(sequence);
}

void Randomize() {
  SeedRandom(dos::Sys().ClockNanoseconds());
}

int64_t Random(int64_t n) {
  if (n < 1) return 0;
  // The distribution rejects the generator's values that would favour some
  // results, so every result is exactly as likely as every other.
  return std::uniform_int_distribution<int64_t>(0, n - 1)(generator);
}

}  // namespace tagline
