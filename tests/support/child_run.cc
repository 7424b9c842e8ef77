// Running the built program or a tool the test found: portable, on top of
// the platform's RunProgramProcess.
#include "support/child_run.h"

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

}  // namespace testing_support
