// What the reliability tests share: the texts the program writes, messages
// to colourise, and a look at which files a run left where.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>

#include "support/child_run.h"
#include "support/program_text.h"
#include "support/reference_colouriser.h"
#include "support/reference_tagline.h"
#include "support/temp_dir.h"

namespace reliability {

using testing_support::Describe;
using testing_support::FailureOutput;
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

// A staging copy, made beside a message on another filesystem while the
// text is copied over: ".Tm" and six letters or digits, a name no longer
// than "input.msg".
inline bool IsStagingCopy(std::string_view name) {
  if (name.size() != 9 || !name.starts_with(".Tm")) return false;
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

// Text as callers write it: words, pipe codes (valid and not), brackets,
// CR LF line ends, a form feed now and then; never a byte 26, so all of it
// is colourised. Different for each seed.
inline std::string SampleMessage(size_t size, uint32_t seed) {
  static const char* const kPieces[] = {
      "Hello ", "|14",    "world", " [reply] ", "|07", "|15", "|x9",  "\r\n", "|23",
      "text ",  "|05|35", "]",     "[",         "\f",  "\t",  "end.", "|1a",  "seed ",
  };
  std::mt19937 random(seed);
  std::string text;
  text.reserve(size + 16);
  text += "Message " + std::to_string(seed) + "\r\n";
  while (text.size() < size) {
    text += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    if (random() % 7 == 0) text += static_cast<char>('a' + random() % 26);
  }
  text.resize(size);
  return text;
}

// Ordinary prose: lines of words with a pipe code or a bracket now and
// then, as most long messages are. Different for each seed.
inline std::string ProseMessage(size_t size, uint32_t seed) {
  static const char* const kWords[] = {"the",   "board", "caller", "message", "sysop", "colour",
                                       "reply", "file",  "night",  "modem",   "door",  "echo"};
  static const char* const kMarks[] = {"|14", "|07", "|09", "[", "]", "|23"};
  std::mt19937 random(seed);
  std::string text = "Message " + std::to_string(seed) + "\r\n";
  text.reserve(size + 80);
  size_t line = 0;
  while (text.size() < size) {
    if (random() % 16 == 0) text += kMarks[random() % 6];
    const char* word = kWords[random() % 12];
    text += word;
    line += std::char_traits<char>::length(word) + 1;
    if (line > 70) {
      text += "\r\n";
      line = 0;
    } else {
      text += ' ';
    }
  }
  text.resize(size);
  return text;
}

inline bool SameFilesystem(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// The names of the regular files under `dir`, relative to it.
inline std::set<std::string> NamesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      names.insert(std::filesystem::relative(entry.path(), dir).string());
  return names;
}

// The names under `dir` that are not in `allowed`, joined for a message;
// empty when there are none.
inline std::string StrayFiles(const std::string& dir, const std::set<std::string>& allowed) {
  std::string strays;
  for (const std::string& name : NamesIn(dir))
    if (!allowed.count(name)) strays += (strays.empty() ? "" : ", ") + name;
  return strays;
}

}  // namespace reliability
