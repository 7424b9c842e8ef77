// A run of the program in a forked child that a test can stop and let go
// on: what the reliability tests use to make a race certain.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dos/break_signals.h"
#include "dos/command_line.h"
#include "dos/system.h"
#include "run/run_program.h"
#include "run_results.h"

namespace reliability {

// One run of the program in a forked child, with a stand-in System; its
// standard output goes to a file.
class Node {
 public:
  Node(const std::string& cwd, std::vector<std::string> args, dos::System* system)
      : out_(out_dir_ / "stdout") {
    args.insert(args.begin(), "huemark");
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int in = open("/dev/null", O_RDONLY);
      if (out < 0 || in < 0 || chdir(cwd.c_str()) != 0) _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      dos::InstallBreakHandlers();
      dos::SetCommandLine(static_cast<int>(argv.size() - 1), argv.data());
      dos::SetSystem(system);
      run::RunProgram();
    }
  }
  ~Node() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // True once the run has stopped itself.
  bool WaitStopped() {
    int status = 0;
    return pid_ > 0 && waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }
  // Lets a stopped run go on, waits for its end and gives its exit status
  // (-1 when it did not exit).
  int ContinueToEnd() {
    kill(pid_, SIGCONT);
    return WaitEnd();
  }
  int WaitEnd() {
    int status = 0;
    pid_t done;
    do {
      done = waitpid(pid_, &status, 0);
    } while (done == pid_ && WIFSTOPPED(status));
    pid_ = -1;
    return done >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Ends the run as SIGKILL would, wherever it is.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string out() const { return ReadFile(out_); }

 private:
  TempDir out_dir_;
  std::string out_;
  pid_t pid_ = -1;
};

}  // namespace reliability
