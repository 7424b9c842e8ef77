// Runs a piece of the test's own code, or the whole program with another
// System, in a forked child. Windows has its own RunCodeInChild
// (child_run-win32.cc) and no RunHuemarkInChild: the tests that need that
// one are left out of its build.
#include <cstdio>

#include "dos/break_signals.h"
#include "dos/command_line.h"
#include "dos/console.h"
#include "dos/system.h"
#include "run/run_program.h"
#include "support/child_run.h"

namespace testing_support {

Outcome RunCodeInChild(const std::function<void()>& body, std::optional<std::string> stdin_bytes,
                       const char*, int) {
  Invocation invocation;
  invocation.stdin_bytes = std::move(stdin_bytes);
  invocation.stdin_pipe = true;
  invocation.inherit_stdin = true;
  invocation.inherit_env = true;
  invocation.timeout = std::chrono::seconds(20);
  return RunForkedProcess(invocation, [&] {
    // Text the parent left in the console buffer is not the child's to write.
    if (dos::ConsoleIsOpen()) dos::Console().Create();
    body();
  });
}

Outcome RunHuemarkInChild(const Invocation& invocation, dos::System* system) {
  std::vector<std::string> argv_strings = {"huemark"};
  argv_strings.insert(argv_strings.end(), invocation.args.begin(), invocation.args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  return RunForkedProcess(invocation, [&] {
    dos::InstallBreakHandlers();
    dos::SetCommandLine(static_cast<int>(argv.size() - 1), argv.data());
    dos::SetSystem(system);
    run::RunProgram();
  });
}

}  // namespace testing_support
