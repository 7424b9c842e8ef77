// For the unit tests of src/dos: runs a piece of code in a forked child with
// its standard output (and optionally standard input) on pipes, so that what
// it writes there and how it ends can be checked. IoFailure ends the process,
// which is why the failure paths are tested this way.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dos/console.h"
#include "dos/system.h"

namespace dos_test {

// The exit status of a child whose code returned instead of ending the run.
constexpr int kReturned = 77;

struct ChildOutcome {
  bool exited = false;
  int status = -1;  // the exit status when exited
  int term_signal = 0;
  bool timed_out = false;
  std::string out;  // everything written to standard output
};

inline std::string Printable(std::string_view bytes) {
  std::string text;
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", u);
      text += hex;
    } else {
      text += c;
    }
  }
  return text;
}

inline std::string Describe(const ChildOutcome& outcome) {
  std::string text = outcome.timed_out ? "timed out; " : "";
  text += outcome.exited ? "exit " + std::to_string(outcome.status)
                         : "signal " + std::to_string(outcome.term_signal);
  return text + "; output: " + Printable(outcome.out);
}

// Runs `body` in a child. Standard input is a pipe holding `stdin_bytes`
// (then end of file) when given, else it is left as it is. A child that
// does not end within `timeout` is killed.
template <typename Body>
ChildOutcome RunInChild(Body body, std::optional<std::string> stdin_bytes = std::nullopt,
                        std::chrono::seconds timeout = std::chrono::seconds(20)) {
  int out_pipe[2];
  if (pipe(out_pipe) != 0) throw std::runtime_error("pipe");
  int in_pipe[2] = {-1, -1};
  if (stdin_bytes) {
    if (pipe(in_pipe) != 0) throw std::runtime_error("pipe");
    // Kept below the pipe's capacity, so it can all be written up front.
    if (stdin_bytes->size() > 32 * 1024) throw std::runtime_error("stdin too big");
    if (write(in_pipe[1], stdin_bytes->data(), stdin_bytes->size()) !=
        static_cast<ssize_t>(stdin_bytes->size()))
      throw std::runtime_error("stdin write");
    close(in_pipe[1]);
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    close(out_pipe[0]);
    dup2(out_pipe[1], 1);
    close(out_pipe[1]);
    if (stdin_bytes) {
      dup2(in_pipe[0], 0);
      close(in_pipe[0]);
    }
    // Text the parent left in the console buffer is not the child's to write.
    if (dos::ConsoleIsOpen()) dos::Console().Create();
    body();
    _exit(kReturned);
  }
  close(out_pipe[1]);
  if (stdin_bytes) close(in_pipe[0]);
  ChildOutcome outcome;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[4096];
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      outcome.timed_out = true;
      break;
    }
    struct pollfd p = {out_pipe[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
    if (n > 0) {
      outcome.out.append(buffer, static_cast<size_t>(n));
    } else if (n == 0) {
      break;
    }
  }
  close(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) {
    outcome.exited = true;
    outcome.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.term_signal = WTERMSIG(status);
  }
  return outcome;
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
  explicit ScopedChdir(const std::string& dir) : saved_(open(".", O_RDONLY | O_DIRECTORY)) {
    if (saved_ < 0 || chdir(dir.c_str()) != 0) throw std::runtime_error("chdir " + dir);
  }
  ~ScopedChdir() {
    if (fchdir(saved_) != 0) std::perror("fchdir");
    close(saved_);
  }
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;

 private:
  int saved_;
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

// The failure line with its CR LF, as the run writes it.
inline std::string FailureOutput(int code) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at 0000:0000.\r\n", code);
  return line;
}

}  // namespace dos_test
