// The single failure policy: a failed file operation ends the run at once
// with the failure line and the failure code as the exit status. Callers
// never check anything themselves.
#pragma once

#include <string>
#include <string_view>

namespace dos {

// Flushes standard output, writes "Runtime error NNN at SSSS:OOOO." and
// CR LF, and exits with `code`.
[[noreturn]] void IoFailure(int code);

// For a refusal the failure code alone would leave unexplained: writes
// `why` and CR LF to standard output, then fails as IoFailure does.
[[noreturn]] void IoFailureSaying(std::string_view why, int code);

// The failure test that follows every file operation.
inline void Check(int code) {
  if (code != 0) IoFailure(code);
}

// Flushes standard output (a failure there is an IoFailure) and exits.
[[noreturn]] void ExitRun(int status);

// The failure line for `code`, without its CR LF.
std::string FailureLine(int code);

// The staging copy: a half-written file of the program's own that is to be
// removed should the run end before it is complete; empty for none. `handle`, when it is
// given, is the file's open handle, closed before the name is removed (a
// file that Windows holds open without sharing its deletion cannot be
// removed by name).
void SetStagingCopy(const std::string& path, int handle = -1);
const char* StagingCopy();
// The staging copy's handle; -1 for none.
int StagingCopyHandle();

}  // namespace dos
