// The board check: what a run of huemark in the current directory would
// read, looked at before the board goes live. Each finding is one line that
// says what is the matter, what it does to posts and how to mend it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "check/read_only_system.h"

namespace check {

enum class Severity {
  kNote,     // information: where things are, what is as it should be
  kWarning,  // a risk, or something callers may notice; runs still work
  kProblem,  // runs would fail, or posts would look wrong
};

struct Finding {
  Severity severity;
  std::string text;
};

struct Report {
  std::vector<Finding> findings;
  // The message as a run would post it, when a message was given and a
  // run would get that far.
  bool has_posted = false;
  std::string posted;

  bool HasProblem() const;
};

// Looks at the board as `huemark MESSAGE SETTINGS` would find it, through
// `sys`, which must be the process-wide System (dos::Sys()). Nothing is
// written. `message_path` may be null.
Report CheckBoard(ReadOnlySystem& sys, const std::string& settings_path,
                  const std::string* message_path);

// The bytes as a finding quotes them: printable ASCII as it is, a
// backslash doubled, CR, LF and tab as \r \n \t, the byte 3 as ^C and any
// other byte as \xNN.
std::string Quoted(std::string_view bytes);

// The words for a board failure code ("file not found").
std::string CodeReason(int code);

}  // namespace check
