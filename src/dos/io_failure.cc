#include "dos/io_failure.h"

#include <cstdio>

#include "dos/console.h"
#include "dos/system.h"

namespace dos {
namespace {

std::string scratch_file;
int scratch_handle = -1;

// The program location of the failure line. The board only reads the code;
// one fixed location keeps the line the same from run to run.
constexpr const char* kLocation = "0000:0000";

}  // namespace

std::string FailureLine(int code) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %s.", code, kLocation);
  return line;
}

void SetScratchFile(const std::string& path, int handle) {
  scratch_file = path;
  scratch_handle = path.empty() ? -1 : handle;
}
int ScratchHandle() {
  return scratch_handle;
}
const char* ScratchFile() {
  return scratch_file.empty() ? nullptr : scratch_file.c_str();
}

void IoFailure(int code) {
  static bool failing = false;
  if (!failing) {
    failing = true;
    if (ConsoleIsOpen()) Console().FlushQuietly();
    std::string line = FailureLine(code) + "\r\n";
    // The run ends with `code` whatever these give: there is no one left
    // to tell.
    (void)Sys().Write(kStdOut, line.data(), line.size());
    if (!scratch_file.empty()) {
      if (scratch_handle >= 0) (void)Sys().Close(scratch_handle);
      (void)Sys().Erase(scratch_file);
    }
  }
  EndProcess(code);
}

void ExitRun(int status) {
  if (ConsoleIsOpen()) Console().Flush();
  EndProcess(status);
}

}  // namespace dos
