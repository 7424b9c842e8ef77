// The findings of the board check as its steps collect them, and the words
// they share: the failure a run would end with, and why.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "check/board_check.h"
#include "check/read_only_system.h"

namespace check {

class Findings {
 public:
  explicit Findings(Report& report) : report_(report) {}
  void Note(std::string text) { Add(Severity::kNote, std::move(text)); }
  void Warn(std::string text) { Add(Severity::kWarning, std::move(text)); }
  void Problem(std::string text) { Add(Severity::kProblem, std::move(text)); }

 private:
  void Add(Severity severity, std::string text) {
    report_.findings.push_back({severity, std::move(text)});
  }
  Report& report_;
};

// The failure line a run writes for `code`, in double quotes.
std::string FailureQuoted(int code);

// The words for a board failure code: "file not found (code 2)".
std::string CodeReason(int code);

// True when `path` is there and is neither a directory nor a plain file: a
// FIFO, a device or a socket, which the check never opens.
bool IsNoPlainFile(ReadOnlySystem& sys, const std::string& path);

// What the findings about such a file say it is.
inline constexpr const char* kNoPlainFile = "no plain file (a FIFO, a device or a socket)";

// Stands for a blank inside a command of a mend, where a report wrapped to
// a terminal's width never breaks the line; written as a blank.
inline constexpr char kUnbroken = '\x1f';

// `command` with its blanks kept from wrapping.
std::string Command(std::string_view command);

// "1 tagline", "3 taglines".
std::string Counted(size_t count, const std::string& singular);

}  // namespace check
