// Runs a program as the host would: in a given directory, with exactly the
// given arguments, environment and standard input, and reports what it
// wrote to standard output and how it ended. Also runs a piece of the test's
// own code that way, in a forked child. The platform's part is in
// child_process.h.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"

namespace dos {
class System;
}

namespace testing_support {

// The built program, or any other, as a separate executable.
Outcome RunBinary(const std::string& binary, const Invocation& invocation);

// A tool the test found (a terminal, a browser, a preview): `argv[0]` is its
// path. It gets the test's environment and `input` on standard input, runs
// in a process group of its own that goes when it ends or runs out of time,
// and its output and errors are collected through files.
Outcome RunTool(const std::vector<std::string>& argv, std::string_view input = {},
                std::chrono::seconds timeout = std::chrono::seconds(10));

// Runs `body` in a child so that how it ends the process can be checked:
// standard output is collected, standard input is a pipe holding
// `stdin_bytes` (then end of file) when given, else the test's own. A child
// that does not end within 20 seconds is killed; a body that returns ends
// the child with kReturned. On POSIX the child is a fork; on Windows it is
// the test program run again for the running test, up to this call (see
// child_run-win32.cc), so the test must reach it the same way each time:
// a re-run that ends before this call, or reaches another call in its
// place (the caller's `file` and `line`), fails the test with what it did
// instead.
Outcome RunCodeInChild(const std::function<void()>& body,
                       std::optional<std::string> stdin_bytes = std::nullopt,
                       const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Where the platform can fork: the program's whole run (RunProgram) in a
// forked child of the test, with
// the invocation's arguments and environment and with `system` (when not
// null) in place of the operating system. For fault injection.
Outcome RunHuemarkInChild(const Invocation& invocation, dos::System* system);

// The bytes, with <XX> in hex for each control or non-ASCII byte.
std::string Printable(std::string_view bytes);

std::string Describe(const Outcome& outcome);

}  // namespace testing_support
