#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

void MakePipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
}

// The descriptor to make the child's standard input; -1 to leave it.
int StdinFor(const Invocation& invocation, int* keep_open) {
  *keep_open = -1;
  if (invocation.stdin_waits) {
    int p[2];
    MakePipe(p);
    *keep_open = p[1];
    return p[0];
  }
  if (!invocation.stdin_bytes)
    return invocation.inherit_stdin ? -1 : open("/dev/null", O_RDONLY | O_CLOEXEC);
  const std::string& bytes = *invocation.stdin_bytes;
  if (invocation.stdin_pipe) {
    // Kept below the pipe's capacity, so it can all be written up front.
    if (bytes.size() > 32 * 1024) throw std::runtime_error("stdin too big");
    int p[2];
    MakePipe(p);
    if (write(p[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("stdin write");
    close(p[1]);
    return p[0];
  }
  int fd = memfd_create("stdin", MFD_CLOEXEC);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("stdin file");
    done += static_cast<size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// Where one output stream of the child goes: the end the child writes, and
// the pipe end the parent reads (-1 when it goes to a file).
struct Stream {
  int child_end = -1;
  int read_end = -1;
  std::string file;
};

Stream OpenStream(bool to_file, const TempDir* files, const char* name) {
  Stream stream;
  if (to_file) {
    stream.file = *files / name;
    stream.child_end = open(stream.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (stream.child_end < 0) throw std::runtime_error("cannot create " + stream.file);
  } else {
    int p[2];
    MakePipe(p);
    stream.read_end = p[0];
    stream.child_end = p[1];
  }
  return stream;
}

}  // namespace

Outcome RunForkedProcess(const Invocation& invocation, const std::function<void()>& body) {
  std::optional<TempDir> files;
  if (invocation.output_to_files) files.emplace();
  Stream out = OpenStream(invocation.output_to_files, files ? &*files : nullptr, "stdout");
  Stream err;
  if (invocation.capture_stderr)
    err = OpenStream(invocation.output_to_files, files ? &*files : nullptr, "stderr");
  int keep_open = -1;
  int in_fd = StdinFor(invocation, &keep_open);
  std::vector<std::string> env_strings = invocation.env;
  auto envp = Pointers(env_strings);
  auto start = std::chrono::steady_clock::now();
  // What stdio holds is the test's to write, not the child's as well.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (invocation.own_process_group) setpgid(0, 0);
    // dup2 clears close-on-exec on the copies; the originals go at exec.
    if (in_fd >= 0) dup2(in_fd, 0);
    dup2(out.child_end, 1);
    if (err.child_end >= 0) dup2(err.child_end, 2);
    for (int fd : {out.child_end, out.read_end, err.child_end, err.read_end, in_fd, keep_open})
      if (fd > 2) close(fd);
    if (!invocation.cwd.empty() && chdir(invocation.cwd.c_str()) != 0) _exit(126);
    if (!invocation.inherit_env) environ = envp.data();
    body();
    _exit(kReturned);
  }
  // Also here, so that the group exists before it may be killed.
  if (invocation.own_process_group) setpgid(pid, pid);
  const pid_t target = invocation.own_process_group ? -pid : pid;
  for (int fd : {out.child_end, err.child_end, in_fd})
    if (fd >= 0) close(fd);

  Outcome outcome;
  std::vector<std::pair<int, std::string*>> reading;
  if (out.read_end >= 0) reading.push_back({out.read_end, &outcome.out});
  if (err.read_end >= 0) reading.push_back({err.read_end, &outcome.err});
  bool signalled = false;
  // The signal's time counts from here: the start, or the output awaited.
  bool armed = invocation.signal_on_output.empty();
  std::chrono::steady_clock::duration armed_at{};
  int status = 0;
  char buffer[4096];
  for (;;) {
    auto elapsed = std::chrono::steady_clock::now() - start;
    // Pipes wake the wait when there is output; without them it is a poll
    // of the child's state.
    long wait_ms = reading.empty() ? 5 : 100;
    if (!armed && outcome.out.find(invocation.signal_on_output) != std::string::npos) {
      armed = true;
      armed_at = elapsed;
    }
    if (invocation.signal_after && !signalled && armed) {
      auto left = std::chrono::duration_cast<std::chrono::microseconds>(*invocation.signal_after -
                                                                        (elapsed - armed_at));
      if (left.count() <= 0) {
        kill(pid, invocation.signal);
        signalled = true;
      } else {
        wait_ms = std::min<long>(wait_ms, left.count() / 1000);
      }
    }
    if (!outcome.timed_out && elapsed > invocation.timeout) {
      kill(target, SIGKILL);
      outcome.timed_out = true;
    }
    if (!reading.empty()) {
      std::vector<pollfd> polled;
      for (auto& [fd, text] : reading) polled.push_back({fd, POLLIN, 0});
      if (poll(polled.data(), polled.size(), static_cast<int>(wait_ms)) <= 0) continue;
      for (size_t i = polled.size(); i-- > 0;) {
        if (polled[i].revents == 0) continue;
        ssize_t n = read(polled[i].fd, buffer, sizeof buffer);
        if (n > 0) {
          reading[i].second->append(buffer, static_cast<size_t>(n));
        } else {
          close(polled[i].fd);
          reading.erase(reading.begin() + static_cast<long>(i));
        }
      }
      continue;
    }
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) throw std::runtime_error("waitpid");
    poll(nullptr, 0, static_cast<int>(wait_ms));
  }
  // Helpers the program started and left running go with it.
  if (invocation.own_process_group && kill(-pid, 0) == 0) kill(-pid, SIGKILL);
  if (keep_open >= 0) close(keep_open);
  if (WIFEXITED(status)) {
    outcome.exited = true;
    outcome.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.term_signal = WTERMSIG(status);
  }
  if (files) {
    outcome.out = ReadFile(out.file);
    if (invocation.capture_stderr) outcome.err = ReadFile(err.file);
  }
  return outcome;
}

Outcome RunProgramProcess(const std::string& program, const Invocation& invocation) {
  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), invocation.args.begin(), invocation.args.end());
  auto argv = Pointers(argv_strings);
  // The child's environ is already the invocation's.
  return RunForkedProcess(invocation, [&] {
    execve(program.c_str(), argv.data(), environ);
    _exit(127);  // as a shell reports a program it could not start
  });
}

std::optional<std::string> FindOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::string_view dirs = path;
  while (!dirs.empty()) {
    size_t colon = dirs.find(':');
    std::string_view dir = dirs.substr(0, colon);
    dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
    if (dir.empty()) continue;
    std::string candidate = std::string(dir) + "/" + std::string(name);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

bool StandardInputIsOpen() {
  return fcntl(0, F_GETFD) != -1;
}

void QuietStdout() {
  int fd = open("/dev/null", O_WRONLY);
  if (fd >= 0) {
    dup2(fd, 1);
    close(fd);
  }
}

}  // namespace testing_support
