// For the unit tests of src/dos: runs a piece of code in a forked child with
// its standard output (and optionally standard input) on pipes, so that what
// it writes there and how it ends can be checked. IoFailure ends the process,
// which is why the failure paths are tested this way.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "dos/console.h"
#include "dos/system.h"
#include "support/child_run.h"

namespace dos_test {

// Runs `body` in a child, as testing_support::RunForked does. Standard input
// is a pipe holding `stdin_bytes` (then end of file) when given, else it is
// left as it is. A child that does not end within 20 seconds is killed.
inline testing_support::Outcome RunInChild(const std::function<void()>& body,
                                           std::optional<std::string> stdin_bytes = std::nullopt) {
  testing_support::Invocation invocation;
  invocation.stdin_bytes = std::move(stdin_bytes);
  invocation.stdin_pipe = true;
  invocation.inherit_stdin = true;
  invocation.timeout = std::chrono::seconds(20);
  return testing_support::RunForked(invocation, [&] {
    // Text the parent left in the console buffer is not the child's to write.
    if (dos::ConsoleIsOpen()) dos::Console().Create();
    body();
  });
}

// Puts `system` in place of the operating system for the scope.
class ScopedSystem {
 public:
  explicit ScopedSystem(dos::System* system) { dos::SetSystem(system); }
  ~ScopedSystem() { dos::SetSystem(nullptr); }
  ScopedSystem(const ScopedSystem&) = delete;
  ScopedSystem& operator=(const ScopedSystem&) = delete;
};

// Makes `dir` the current directory for the scope.
class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedChdir() {
    std::error_code error;
    std::filesystem::current_path(saved_, error);
    if (error) std::perror("chdir back");
  }
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;

 private:
  std::filesystem::path saved_;
};

// Sends standard output to /dev/null, for a death test's child whose
// failure line is not looked at.
inline void QuietStdout() {
  int fd = open("/dev/null", O_WRONLY);
  if (fd >= 0) {
    dup2(fd, 1);
    close(fd);
  }
}

}  // namespace dos_test
