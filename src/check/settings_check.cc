#include "check/settings_check.h"

#include "check/line_ends.h"
#include "check/quoting.h"
#include "dos/file_search.h"
#include "dos/path.h"
#include "dos/text_reader.h"

namespace check {
namespace {

bool IsDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

#ifdef _WIN32
std::string LineEndsMend(const std::string& path, std::string_view) {
  return "write it again with CR LF line ends (Notepad's \"Windows (CRLF)\"), " + path;
}
#else
// The longest printf command a mend spells out; a longer file is mended
// by converting its line ends instead.
constexpr size_t kLongestMend = 600;

// A command that writes the settings file again with the lines it holds,
// each ended with CR LF, or empty when none can be spelled safely.
std::string RewriteCommand(const std::string& path, std::string_view bytes) {
  std::string target = ShellWord(path);
  if (target.empty()) return {};
  std::string lines;
  for (std::string_view line : SplitLines(bytes)) {
    lines += line;
    lines += "\r\n";
  }
  std::string command = "printf " + PrintfFormat(lines) + " > " + target;
  if (command.size() <= kLongestMend) return Command(command);
  return Command("sed -i 's/\\r*$/\\r/' " + target);
}

std::string LineEndsMend(const std::string& path, std::string_view bytes) {
  std::string command = RewriteCommand(path, bytes);
  if (command.empty()) return "write it again with CR LF line ends";
  return "write it again with CR LF line ends: " + command;
}
#endif

// The number of lines a run's reader finds, and the settings it reads.
size_t ReadAsARunDoes(const std::string& path, run::Settings& settings) {
  dos::TextReader reader;
  reader.Bind(path);
  reader.Open();
  size_t count = 0;
  while (!reader.AtEnd()) {
    reader.ReadLine();
    ++count;
  }
  reader.Close();
  reader.Open();
  settings = run::ReadSettings(reader);
  return count;
}

bool HoldsLf(const run::Settings& settings) {
  for (const dos::ShortString* line : {&settings.LineColour, &settings.TagColour, &settings.TagDir})
    if (line->view().find('\n') != std::string_view::npos) return true;
  return false;
}

void CheckLineEnds(Findings& out, const std::string& path, std::string_view bytes,
                   const run::Settings& settings) {
  LineEnds ends = CountLineEnds(bytes);
  std::string line_ends = Describe(ends);
  if (ends.crlf == 0 && ends.cr == 0 && ends.lf > 0) {
    out.Problem(
        "the settings file has LF-only line ends: huemark ends a line only at a CR, so "
        "line 1 is the whole file (\"" +
        Quoted(settings.LineColour.view()) +
        "\"), put after every line break and bracket of every post, and lines 2 and 3 "
        "are empty; mend: " +
        LineEndsMend(path, bytes));
  } else if (ends.lf > 0 || ends.cr > 0) {
    if (HoldsLf(settings))
      out.Problem("the settings file has " + line_ends +
                  ": huemark ends a line only at a CR, so an LF alone stays in the line it "
                  "ends; mend: " +
                  LineEndsMend(path, bytes));
    else if (ends.lf == 0 && ends.crlf == 0)
      out.Note(
          "the settings file has CR-only line ends: huemark reads them right (a CR ends a "
          "line), though most editors show the file as one line; the board's form is CR "
          "LF");
    else
      out.Note("the settings file has " + line_ends +
               ": huemark reads its first three lines right");
  } else {
    out.Note("the settings file has " + line_ends);
  }
}

void CheckLineCount(Findings& out, std::string_view bytes, size_t count) {
  size_t ctrl_z = bytes.find(dos::kEndOfText);
  if (ctrl_z != std::string::npos && count < 3)
    out.Problem("the settings file holds a Ctrl-Z (byte 26) at byte " + std::to_string(ctrl_z + 1) +
                ", where huemark's reading ends: the lines after it are empty; mend: remove it");
  std::string lines = Counted(count, "line");
  if (count < 3)
    out.Note("the settings file has " + lines +
             " as huemark reads it: the missing lines count as empty");
  else if (count > 3)
    out.Note("the settings file has " + lines + ": those after line 3 are ignored");
  else
    out.Note("the settings file has 3 lines");
}

// What a colour line that is not one digit makes huemark write.
std::string WhatIsWritten(const std::string& line) {
  std::string text =
      " is \"" + Quoted(line) + "\" where one host colour digit belongs: huemark writes ";
  if (IsDigit(line[0])) {
    text += "host colour " + line.substr(0, 1);
  } else {
    text += "the colour \"" + Quoted(line.substr(0, 1)) + "\", which is no host colour";
  }
  if (line.size() > 1) text += ", then the text \"" + Quoted(line.substr(1)) + "\",";
  return text + " ";
}

// Settings lines 1 and 2: one host colour digit each.
void CheckColourLine(Findings& out, int number, const std::string& line) {
  const char* where = number == 1 ? "at the start of every post and after every line break, form "
                                    "feed and square bracket"
                                  : "in front of every tagline";
  if (line.size() == 1 && IsDigit(line[0])) {
    out.Note("settings line " + std::to_string(number) + ": host colour " + line);
    return;
  }
  std::string text = "settings line " + std::to_string(number);
  if (line.empty()) {
    text +=
        " is empty where one host colour digit belongs: huemark writes the colour lead-in "
        "(the byte 3) alone ";
    text += where;
    text += ", so the host takes the byte after it as the colour and ";
    text += number == 1 ? "the first character of every line and bracketed part is lost"
                        : "the first character of every tagline is lost";
  } else {
    text += WhatIsWritten(line);
    text += where;
    if (line.size() == 2 && IsDigit(line[0]) && IsDigit(line[1]))
      text += " (the numbers of pipe codes such as |12 are no host colours)";
  }
  text += "; mend: write one digit 0 to 9, a host colour (" + Command("huemark-view --help") +
          " lists them), then CR LF";
  out.Problem(text);
}

void CheckDirectoryEntry(ReadOnlySystem& sys, Findings& out, int number, const std::string& entry) {
  const dos::PathRules& rules = dos::PlatformPaths();
  std::string text =
      "settings line 3, directory " + std::to_string(number) + " \"" + Quoted(entry) + "\"";
  dos::NameFacts facts = sys.Inspect(entry.empty() ? std::string(1, rules.separator) : entry);
  if (entry.empty()) {
    out.Note(text + ": an empty entry, which is the root directory");
  } else if (facts.directory) {
    out.Note(text + ": a directory");
  } else {
    text += facts.exists ? " is no directory" : " does not exist";
    text += ": the search for the taglines file passes it by";
#ifndef _WIN32
    if (entry.find(';') != std::string::npos)
      text += " (on this system the directories of a list are separated by \":\")";
#endif
    out.Warn(text + "; mend: correct settings line 3");
  }
}

void CheckDirectoryList(ReadOnlySystem& sys, Findings& out, const std::string& dir_list) {
  if (dir_list.empty()) {
    out.Note(
        "settings line 3 is empty: the taglines file is looked for in the working directory "
        "only");
    return;
  }
  int number = 0;
  for (std::string_view listed : dos::ListEntries(dir_list, dos::PlatformPaths()))
    CheckDirectoryEntry(sys, out, ++number, std::string(listed));
}

}  // namespace

SettingsFound CheckSettings(ReadOnlySystem& sys, Findings& out, const std::string& path) {
  SettingsFound found;
  if (IsNoPlainFile(sys, path)) {
    out.Problem("the settings file " + path + " is " + kNoPlainFile +
                ": a run reads its settings from it, waiting as long as nothing comes, and for "
                "ever on a device that never ends a line; mend: give the board's settings file as "
                "argument 2");
    return found;
  }
  std::string bytes;
  bool whole = true;
  if (int code = sys.ReadAndPin(path, &bytes, &whole)) {
    out.Problem("cannot read the settings file " + path + ": " + CodeReason(code) +
                ": every run ends with " + FailureQuoted(code) +
                "; mend: check the path the board passes as argument 2");
    return found;
  }
  found.read = true;
  if (!whole)
    out.Warn("the settings file " + path + " is over " +
             std::to_string(ReadOnlySystem::kMostPinned >> 20) +
             " MiB, far more than three lines: only its start is checked; mend: give the board's "
             "settings file as argument 2");
  size_t count = ReadAsARunDoes(path, found.settings);
  CheckLineEnds(out, path, bytes, found.settings);
  CheckLineCount(out, bytes, count);
  CheckColourLine(out, 1, found.settings.LineColour.str());
  CheckColourLine(out, 2, found.settings.TagColour.str());
  CheckDirectoryList(sys, out, found.settings.TagDir.str());
  return found;
}

}  // namespace check
