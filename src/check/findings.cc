/*
 * Builds the shared wording of findings out of failure codes, commands and counts. The functions
 * keep no state between calls, and IsNoPlainFile alone asks the system anything.
 */
#include "check/findings.h"

#include "dos/failure_code.h"
#include "dos/io_failure.h"

namespace check {

std::string FailureQuoted(int code) {
  std::string quoted = "\"";
  quoted += dos::FailureLine(code);
  quoted += '"';
  return quoted;
}

std::string CodeReason(int code) {
  const char* reason;
  switch (code) {
    case dos::kFileNotFound:
      reason = "file not found";
      break;
    case dos::kPathNotFound:
      reason = "path not found";
      break;
    case dos::kTooManyOpenFiles:
      reason = "too many open files";
      break;
    case dos::kAccessDenied:
      reason = "access denied";
      break;
    case dos::kReadPastEnd:
      reason = "read past the end";
      break;
    case dos::kWriteProtected:
      reason = "read-only filesystem";
      break;
    // A code with no case of its own shares these words; the number added below still tells such
    // codes apart.
    default:
      reason = "input/output error";
      break;
  }
  return std::string(reason) + " (code " + std::to_string(code) + ")";
}

// A missing path gives false, so absence is the caller's to handle: CheckMessage leaves it to the
// read that fails.
bool IsNoPlainFile(ReadOnlySystem& sys, const std::string& path) {
  dos::NameFacts facts = sys.Inspect(path);
  return facts.exists && !facts.directory && !facts.regular;
}

std::string Command(std::string_view command) {
  std::string text(command);
  for (char& c : text)
    if (c == ' ') c = kUnbroken;
  return text;
}

// Zero takes the plural, as in "0 taglines".
std::string Counted(size_t count, const std::string& singular) {
  return std::to_string(count) + " " + singular + (count == 1 ? "" : "s");
}

}  // namespace check
