// The board check: what a run of huemark in the current directory would
// read, looked at before the board goes live. Each finding is one line that
// says what is the matter, what it does to posts and how to mend it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
  // run would get that far: the copy, then the tagline's line from
  // `tagline_at` on. Of a long message only the start is copied here, and
  // `unshown` says how many of the bytes a run would copy are left out.
  bool has_posted = false;
  std::string posted;
  size_t tagline_at = 0;
  uint64_t unshown = 0;

  bool HasProblem() const;
};

// Looks at the board as `huemark MESSAGE SETTINGS` would find it. It reads
// through the process-wide System (dos::Sys()), with a read-only view of it
// (check/read_only_system.h) in its place while it runs: nothing is
// written. `message_path` may be null.
Report CheckBoard(const std::string& settings_path, const std::string* message_path);

}  // namespace check
