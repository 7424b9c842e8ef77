#include "dos/io_failure.h"

#include <cstdio>

#include "dos/console.h"
#include "dos/system.h"

namespace dos {
namespace {

std::string staging_copy;
int staging_handle = -1;

// The program location of the failure line. The board only reads the code;
// one fixed location keeps the line the same from run to run.
constexpr const char* kLocation = "0000:0000";

}  // namespace

std::string FailureLine(int code) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %s.", code, kLocation);
  return line;
}

void SetStagingCopy(const std::string& path, int handle) {
  staging_copy = path;
  staging_handle = path.empty() ? -1 : handle;
}
int StagingCopyHandle() {
  return staging_handle;
}
const char* StagingCopy() {
  return staging_copy.empty() ? nullptr : staging_copy.c_str();
}

void IoFailureSaying(std::string_view why, int code) {
  TextWriter& out = Console();
  out.WriteText(why);
  out.WriteLine();
  IoFailure(code);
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
    if (!staging_copy.empty()) {
      if (staging_handle >= 0) (void)Sys().Close(staging_handle);
      (void)Sys().Erase(staging_copy);
    }
  }
  EndProcess(code);
}

void ExitRun(int status) {
  if (ConsoleIsOpen()) Console().Flush();
  EndProcess(status);
}

}  // namespace dos
