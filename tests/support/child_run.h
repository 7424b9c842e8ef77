// Runs the program as the host would: in a given directory, with exactly the
// given arguments, environment and standard input, and reports what it
// wrote to standard output and how it ended.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace dos {
class System;
}

namespace testing_support {

struct Invocation {
  std::string cwd;
  std::vector<std::string> args;           // after the program's name
  std::vector<std::string> env;            // NAME=value entries, in this order; nothing else
  std::optional<std::string> stdin_bytes;  // none: standard input is /dev/null
  // Standard input is a pipe that stays open and empty, as a caller who
  // never presses Enter.
  bool stdin_waits = false;
  // Sends `signal` this long after the start, when set.
  std::optional<std::chrono::microseconds> signal_after;
  int signal = 9;
  std::chrono::seconds timeout{60};
};

struct Outcome {
  std::string out;
  bool exited = false;
  int status = -1;      // the exit status when exited
  int term_signal = 0;  // the signal that ended it otherwise
  bool timed_out = false;
};

// The built program, as a separate executable.
Outcome RunBinary(const std::string& binary, const Invocation& invocation);

// RunProgram in a forked child of the test, with `system` (when not null) in
// place of the operating system. For fault injection.
Outcome RunInChild(const Invocation& invocation, dos::System* system);

std::string Describe(const Outcome& outcome);

}  // namespace testing_support
