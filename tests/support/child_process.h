// The platform's part of running a child process for a test: start it as an
// Invocation says, give it its standard input, collect what it writes, keep
// to the time limit and report how it ended. child_process-posix.cc does
// this with fork and exec; another platform supplies its own file with the
// same two functions (or only the first, where it cannot fork).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct Invocation {
  std::string cwd;                // empty: the test's own
  std::vector<std::string> args;  // after the program's name
  std::vector<std::string> env;   // NAME=value entries, in this order; nothing else
  // None: standard input is the null device, or the test's own with
  // inherit_stdin.
  std::optional<std::string> stdin_bytes;
  // stdin_bytes come through a pipe (then end of file) rather than a file;
  // at most 32 KiB of them.
  bool stdin_pipe = false;
  bool inherit_stdin = false;
  // Standard input is a pipe that stays open and empty, as a caller who
  // never presses Enter.
  bool stdin_waits = false;
  // The test's own environment instead of `env`.
  bool inherit_env = false;
  // Standard error is collected in Outcome::err rather than left as the
  // test's own.
  bool capture_stderr = false;
  // The child leads a process group of its own, and whatever it started and
  // left running is killed with it when it ends or runs out of time.
  bool own_process_group = false;
  // Output goes to files read once the child has ended, rather than through
  // pipes: a program that leaves helpers behind (a browser does) would keep
  // a pipe open after it exits.
  bool output_to_files = false;
  // Sends `signal` this long after the start, when set. On Windows 2 is
  // Ctrl-C, sent to every process of a console the test shares with the
  // child (a child in its own process group has Ctrl-C turned off, as
  // Windows gives it), and kCtrlBreak is Ctrl-Break, sent to the child's
  // process group; any other signal ends the child.
  std::optional<std::chrono::microseconds> signal_after;
  int signal = 9;
  // When not empty, signal_after counts from the moment standard output
  // first holds this text (the child has then reached that point, with
  // whatever it set up before), not from the start.
  std::string signal_on_output;
  std::chrono::seconds timeout{60};
};

struct Outcome {
  std::string out;
  std::string err;  // with capture_stderr
  bool exited = false;
  int status = -1;      // the exit status when exited
  int term_signal = 0;  // the signal that ended it otherwise
  bool timed_out = false;
  bool signal_refused = false;  // the system would not send that event
};

// Ctrl-Break as a signal number, as the Windows C runtime numbers it.
constexpr int kCtrlBreak = 21;

// Runs the executable at `program` (a path) with `invocation.args` after its
// name and everything else as the invocation says.
Outcome RunProgramProcess(const std::string& program, const Invocation& invocation);

// Where the platform can fork: runs `body` in a copy of this process, set up
// as the invocation says except that its arguments are not used (the
// environment is `env` unless inherit_env). A body that returns ends the
// child with kReturned.
Outcome RunForkedProcess(const Invocation& invocation, const std::function<void()>& body);

// The full path of an executable named `name` on the search path, if any.
std::optional<std::string> FindOnPath(std::string_view name);

// Whether this process's standard input is still open.
bool StandardInputIsOpen();

// Sends this process's standard output to the null device, for a child
// whose failure line is not looked at.
void QuietStdout();

// The exit status of a forked child whose body returned.
constexpr int kReturned = 77;

}  // namespace testing_support
