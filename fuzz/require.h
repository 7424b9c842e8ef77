// How a fuzz target reports that the code differs from what it was held
// against: a report and an abort, which the fuzzer counts as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

// Stops the fuzz run with a report when `ok` is false.
inline void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "mismatch: %s\n", what);
  std::abort();
}

}  // namespace fuzzing
