// What the reliability tests hold a run against: the texts the program
// writes, the message as a run leaves it, the lock file, and which files a
// run left where. The messages themselves come from support/messages.h.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <set>
#include <string>
#include <string_view>

#include "support/child_run.h"
#include "support/messages.h"
#include "support/program_text.h"
#include "support/reference_colouriser.h"
#include "support/reference_tagline.h"
#include "support/temp_dir.h"

namespace reliability {

using testing_support::Describe;
using testing_support::FailureOutput;
using testing_support::FileNamesIn;
using testing_support::Invocation;
using testing_support::kBanner;
using testing_support::Outcome;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::Thanks;

inline const std::string kTempName = "Tempmsg.$$$";
// The lock of the working directory, left there by every run that got as
// far as taking it: empty, and private to the board's user.
inline const std::string kLockName = "Huemark.lck";

// A staging name, given beside the message to the file whose
// text reaches the message: ".$$" and six letters or digits, a name no longer
// than "input.msg".
inline bool IsStagingCopy(std::string_view name) {
  if (name.size() != 9 || !name.starts_with(".$$")) return false;
  for (char c : name.substr(3))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// What is wrong with the lock file in `dir`; empty when there is none, or
// when it is as a run leaves it.
inline std::string LockFileProblems(const std::string& dir) {
  struct stat st;
  std::string path = dir + "/" + kLockName;
  if (lstat(path.c_str(), &st) != 0) return "";
  if (!S_ISREG(st.st_mode) || (st.st_mode & 07777) != 0600 || st.st_size != 0)
    return "the lock file is not an empty file private to its owner; ";
  return "";
}

// A message as a run leaves it: colourised in `line_colour`, then the
// tagline line framed in `tag_colour`.
inline std::string ColourisedWithTagline(std::string_view message, std::string_view line_colour,
                                         std::string_view tag_colour, std::string_view tagline) {
  return reference::Colourise(message, line_colour) + reference::FramedTagline(tag_colour, tagline);
}

inline bool SameFilesystem(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// The names under `dir` that are not in `allowed`, joined for a message;
// empty when there are none.
inline std::string StrayFiles(const std::string& dir, const std::set<std::string>& allowed) {
  std::string strays;
  for (const std::string& name : testing_support::FileNamesIn(dir))
    if (!allowed.count(name)) strays += (strays.empty() ? "" : ", ") + name;
  return strays;
}

}  // namespace reliability
