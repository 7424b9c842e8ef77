#include "support/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "dos/break_signals.h"
#include "dos/command_line.h"
#include "dos/system.h"
#include "run/run_program.h"

namespace testing_support {
namespace {

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The descriptor to make the child's standard input; -1 to leave it.
int StdinFor(const Invocation& invocation, int* keep_open) {
  *keep_open = -1;
  if (invocation.stdin_waits) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    *keep_open = p[1];
    return p[0];
  }
  if (!invocation.stdin_bytes) return invocation.inherit_stdin ? -1 : open("/dev/null", O_RDONLY);
  const std::string& bytes = *invocation.stdin_bytes;
  if (invocation.stdin_pipe) {
    // Kept below the pipe's capacity, so it can all be written up front.
    if (bytes.size() > 32 * 1024) throw std::runtime_error("stdin too big");
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (write(p[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("stdin write");
    close(p[1]);
    return p[0];
  }
  int fd = memfd_create("stdin", 0);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("stdin file");
    done += static_cast<size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace

Outcome RunForked(const Invocation& invocation, const std::function<void()>& body) {
  int out_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  int keep_open = -1;
  int in_fd = StdinFor(invocation, &keep_open);
  auto start = std::chrono::steady_clock::now();
  // What stdio holds is the test's to write, not the child's as well.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (in_fd >= 0) dup2(in_fd, 0);
    dup2(out_pipe[1], 1);
    for (int fd : {out_pipe[0], out_pipe[1], in_fd, keep_open})
      if (fd > 1) close(fd);
    if (!invocation.cwd.empty() && chdir(invocation.cwd.c_str()) != 0) _exit(126);
    body();
    _exit(kReturned);
  }
  close(out_pipe[1]);
  if (in_fd >= 0) close(in_fd);
  Outcome outcome;
  bool signalled = false;
  char buffer[4096];
  for (;;) {
    auto elapsed = std::chrono::steady_clock::now() - start;
    int wait_ms = 100;
    if (invocation.signal_after && !signalled) {
      auto left =
          std::chrono::duration_cast<std::chrono::microseconds>(*invocation.signal_after - elapsed);
      if (left.count() <= 0) {
        kill(pid, invocation.signal);
        signalled = true;
      } else {
        wait_ms = static_cast<int>(std::min<long>(100, left.count() / 1000));
      }
    }
    if (!outcome.timed_out && elapsed > invocation.timeout) {
      kill(pid, SIGKILL);
      outcome.timed_out = true;
    }
    struct pollfd p = {out_pipe[0], POLLIN, 0};
    int ready = poll(&p, 1, wait_ms);
    if (ready > 0) {
      ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
      if (n > 0) {
        outcome.out.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n == 0) break;
    }
  }
  close(out_pipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (keep_open >= 0) close(keep_open);
  if (WIFEXITED(status)) {
    outcome.exited = true;
    outcome.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.term_signal = WTERMSIG(status);
  }
  return outcome;
}

Outcome RunBinary(const std::string& binary, const Invocation& invocation) {
  std::vector<std::string> argv_strings = {binary};
  argv_strings.insert(argv_strings.end(), invocation.args.begin(), invocation.args.end());
  std::vector<std::string> env_strings = invocation.env;
  auto argv = Pointers(argv_strings);
  auto envp = Pointers(env_strings);
  return RunForked(invocation, [&] {
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);  // as a shell reports a program it could not start
  });
}

Outcome RunInChild(const Invocation& invocation, dos::System* system) {
  std::vector<std::string> argv_strings = {"huemark"};
  argv_strings.insert(argv_strings.end(), invocation.args.begin(), invocation.args.end());
  std::vector<std::string> env_strings = invocation.env;
  auto argv = Pointers(argv_strings);
  auto envp = Pointers(env_strings);
  return RunForked(invocation, [&] {
    environ = envp.data();
    dos::InstallBreakHandlers();
    dos::SetCommandLine(static_cast<int>(argv.size() - 1), argv.data());
    dos::SetSystem(system);
    run::RunProgram();
  });
}

}  // namespace testing_support
