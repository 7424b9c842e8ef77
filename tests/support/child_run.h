// Runs the program as the host would: in a given directory, with exactly the
// given arguments, environment and standard input, and reports what it
// wrote to standard output and how it ended. Also runs any piece of code
// that way, in a forked child.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {
class System;
}

namespace testing_support {

struct Invocation {
  std::string cwd;                // empty: the test's own
  std::vector<std::string> args;  // after the program's name
  std::vector<std::string> env;   // NAME=value entries, in this order; nothing else
  // None: standard input is /dev/null, or the test's own with inherit_stdin.
  std::optional<std::string> stdin_bytes;
  // stdin_bytes come through a pipe (then end of file) rather than a file;
  // at most 32 KiB of them.
  bool stdin_pipe = false;
  bool inherit_stdin = false;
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

// The exit status of a child whose body returned.
constexpr int kReturned = 77;

// Runs `body` in a forked child with standard input and output set up and
// in `invocation.cwd`, sending the signal and keeping to the timeout of the
// invocation; its arguments and environment are not used. A body that
// returns ends the child with kReturned.
Outcome RunForked(const Invocation& invocation, const std::function<void()>& body);

// The built program, as a separate executable.
Outcome RunBinary(const std::string& binary, const Invocation& invocation);

// RunProgram in a forked child of the test, with `system` (when not null) in
// place of the operating system. For fault injection.
Outcome RunInChild(const Invocation& invocation, dos::System* system);

// The bytes, with <XX> in hex for each control or non-ASCII byte.
std::string Printable(std::string_view bytes);

std::string Describe(const Outcome& outcome);

}  // namespace testing_support
