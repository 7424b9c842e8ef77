#include "support/child_run.h"

#include <cstdio>

#include "dos/break_signals.h"
#include "dos/command_line.h"
#include "dos/console.h"
#include "dos/system.h"
#include "run/run_program.h"

namespace testing_support {

Outcome RunBinary(const std::string& binary, const Invocation& invocation) {
  return RunProgramProcess(binary, invocation);
}

Outcome RunTool(const std::vector<std::string>& argv, std::string_view input,
                std::chrono::seconds timeout) {
  Invocation invocation;
  invocation.args.assign(argv.begin() + 1, argv.end());
  invocation.inherit_env = true;
  invocation.stdin_bytes = std::string(input);
  invocation.capture_stderr = true;
  invocation.own_process_group = true;
  invocation.output_to_files = true;
  invocation.timeout = timeout;
  return RunProgramProcess(argv.at(0), invocation);
}

Outcome RunCodeInChild(const std::function<void()>& body, std::optional<std::string> stdin_bytes) {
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
