#include "check/board_check.h"

#include <cstdio>

#include "colour/colourise.h"
#include "dos/byte_file.h"
#include "dos/environment.h"
#include "dos/failure_code.h"
#include "dos/file_search.h"
#include "dos/host_colour.h"
#include "dos/io_failure.h"
#include "dos/path.h"
#include "dos/short_string.h"
#include "dos/text_reader.h"
#include "dos/text_writer.h"
#include "host/caller_name.h"
#include "run/directory_lock.h"
#include "run/prepare_run.h"
#include "run/run_state.h"
#include "tagline/pick_tagline.h"
#include "tagline/random.h"

namespace check {
namespace {

// The framed tagline line holds the frame's bytes besides the tag colour's
// own bytes and the tagline; all of it is cut at 255.
constexpr size_t kFrameBytes = tagline::kFrameOpening.size() + tagline::kFrameClosing.size();

bool IsDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

std::string Failure(int code) {
  std::string quoted = "\"";
  quoted += dos::FailureLine(code);
  quoted += '"';
  return quoted;
}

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

struct LineEnds {
  size_t crlf = 0;
  size_t cr = 0;  // a CR with no LF after it
  size_t lf = 0;  // an LF with no CR in front of it
};

LineEnds CountLineEnds(std::string_view bytes) {
  LineEnds ends;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++ends.crlf;
      ++i;
    } else if (bytes[i] == '\r') {
      ++ends.cr;
    } else if (bytes[i] == '\n') {
      ++ends.lf;
    }
  }
  return ends;
}

std::string Describe(const LineEnds& ends) {
  int kinds = (ends.crlf > 0) + (ends.cr > 0) + (ends.lf > 0);
  if (kinds == 0) return "no line ends";
  if (kinds > 1)
    return "mixed line ends (" + std::to_string(ends.crlf) + " CR LF, " + std::to_string(ends.lf) +
           " LF alone, " + std::to_string(ends.cr) + " CR alone)";
  if (ends.crlf > 0) return "CR LF line ends";
  if (ends.lf > 0) return "LF-only line ends";
  return "CR-only line ends";
}

// The lines of `bytes`, split at every CR LF, lone CR and lone LF; a line
// end at the very end starts no further line.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back(bytes.substr(start, i - start));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

std::string NameOf(const std::string& path) {
  return path.substr(dos::PlatformPaths().DirectoryLength(path));
}

std::string LineEndsMend(const std::string& path) {
#ifdef _WIN32
  return "write it again with CR LF line ends (Notepad's \"Windows (CRLF)\"), " + path;
#else
  return "write it with CR LF line ends, for example printf '0\\r\\n5\\r\\n/bbs/huemark\\r\\n' >" +
         path;
#endif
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
    text += " is \"" + Quoted(line) + "\" where one host colour digit belongs: huemark writes ";
    if (IsDigit(line[0])) {
      text += "host colour " + line.substr(0, 1);
    } else {
      text += "the colour \"" + Quoted(line.substr(0, 1)) + "\", which is no host colour";
    }
    if (line.size() > 1) text += ", then the text \"" + Quoted(line.substr(1)) + "\",";
    text += " ";
    text += where;
    if (line.size() == 2 && IsDigit(line[0]) && IsDigit(line[1]))
      text += " (the numbers of pipe codes such as |12 are no host colours)";
  }
  text +=
      "; mend: write one digit 0 to 9, a host colour (huemark-view --help lists them), then "
      "CR LF";
  out.Problem(text);
}

void CheckDirectoryList(ReadOnlySystem& sys, Findings& out, const std::string& dir_list) {
  const dos::PathRules& rules = dos::PlatformPaths();
  if (dir_list.empty()) {
    out.Note(
        "settings line 3 is empty: the taglines file is looked for in the working directory "
        "only");
    return;
  }
  int number = 0;
  for (std::string_view listed : dos::ListEntries(dir_list, rules)) {
    std::string entry(listed);
    ++number;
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
}

struct Taglines {
  std::string path;  // empty when none is found or it cannot be read
};

Taglines CheckTaglinesFile(ReadOnlySystem& sys, Findings& out, const std::string& dir_list,
                           const dos::ShortString& tag_colour) {
  Taglines result;
  // The same search a run makes before it goes on.
  std::string found = dos::SearchFile(run::kTaglinesName, dir_list);
  if (found.empty()) {
    std::string where = dir_list.empty() ? "in the working directory"
                                         : "in the working directory or the directories of "
                                           "settings line 3";
    out.Problem("no taglines file: no Taglines.Txt, in any case, " + where +
                ": every run writes \"" + Quoted(dir_list) +
                " Not Found!\", waits for Enter and ends with status 3, the message left as the "
                "caller wrote it; mend: put Taglines.Txt " +
                (dir_list.empty() ? "in the working directory" : "in a directory of line 3"));
    return result;
  }
  std::string text = "taglines file: " + found;
  if (NameOf(found) != run::kTaglinesName)
    out.Note("the taglines file is spelled " + NameOf(found) + ": any case is found");
  if (dos::PlatformPaths().DirectoryLength(found) == 0 && !dir_list.empty() && dir_list != ".")
    out.Note(
        "the taglines file is in the working directory, which is searched before the "
        "directories of settings line 3");

  std::string bytes;
  if (int code = sys.ReadAndPin(found, &bytes)) {
    out.Note(text);
    out.Problem("cannot read the taglines file " + found + ": " + CodeReason(code) +
                ": every run ends with " + Failure(code) +
                " after the copy, the message left as it was; mend: let the board's user read it");
    return result;
  }
  result.path = found;

  std::vector<std::string_view> lines = SplitLines(bytes);
  size_t taglines = 0, empty = 0, cut = 0, unframed = 0, first_cut = 0, first_unframed = 0;
  size_t ctrl_z = 0;
  // The longest tagline that keeps its closing frame.
  size_t keeps_frame = dos::ShortString::kMax - kFrameBytes - tag_colour.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.empty()) {
      ++empty;
      continue;
    }
    ++taglines;
    if (line.find('\x1a') != std::string_view::npos && ctrl_z == 0) ctrl_z = i + 1;
    if (line.size() > dos::ShortString::kMax) {
      if (cut++ == 0) first_cut = i + 1;
    } else if (line.size() > keeps_frame) {
      if (unframed++ == 0) first_unframed = i + 1;
    }
  }
  out.Note(text + ": " + std::to_string(taglines) + (taglines == 1 ? " tagline, " : " taglines, ") +
           Describe(CountLineEnds(bytes)));
  if (taglines == 0)
    out.Problem(
        "the taglines file holds no tagline: every post ends with an empty frame; mend: "
        "put one tagline a line in it");
  if (empty > 0)
    out.Note(std::to_string(empty) + " empty line" + (empty == 1 ? "" : "s") +
             " in the taglines file: never picked; their bytes count for the tagline after them");
  if (cut > 0)
    out.Warn(std::to_string(cut) + " tagline" + (cut == 1 ? "" : "s") +
             " over 255 bytes (the first on line " + std::to_string(first_cut) +
             "): cut to 255 bytes, and the frame's end is lost; mend: shorten them");
  if (unframed > 0)
    out.Warn(std::to_string(unframed) + " tagline" + (unframed == 1 ? "" : "s") + " over " +
             std::to_string(keeps_frame) + " bytes (the first on line " +
             std::to_string(first_unframed) +
             "): the framed line is cut at 255 bytes and loses its closing frame; mend: shorten "
             "them");
  if (ctrl_z > 0)
    out.Warn("a Ctrl-Z (byte 26) in the tagline on line " + std::to_string(ctrl_z) +
             ": a post that gets it ends there for readers of DOS text; mend: remove it");
  LineEnds ends = CountLineEnds(bytes);
  if (ends.cr + ends.lf > 0)
    out.Note(
        "the taglines file is not all CR LF: huemark takes any CR or LF as a line break, so "
        "its taglines are picked right all the same");
  if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r')
    out.Note(
        "the last tagline has no line end: its last two bytes never start a pick, so it "
        "comes up a little less often; mend: end it with CR LF");
  return result;
}

void CheckEnvironmentNames(ReadOnlySystem& sys, Findings& out) {
  for (const char* const* entry = sys.Environment(); *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    std::string_view name = text.substr(0, text.find('='));
    for (std::string_view wanted : {"WWIV_INSTANCE", "PATH"}) {
      if (name == wanted || name.size() != wanted.size()) continue;
      bool same = true;
      for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 32) : name[i];
        if (c != wanted[i]) same = false;
      }
      if (same)
        out.Note("the environment holds \"" + std::string(name) +
                 "\", which huemark does not read: it reads " + std::string(wanted) +
                 ", in upper case only");
    }
  }
}

void CheckChainFile(ReadOnlySystem& sys, Findings& out) {
  CheckEnvironmentNames(sys, out);
  dos::ShortString instance = dos::GetEnvValue("wwiv_instance");
  const char* name = host::ChainFileName(instance.view());
  std::string text = instance.empty() ? "WWIV_INSTANCE is not set"
                                      : "WWIV_INSTANCE is \"" + Quoted(instance.view()) + "\"";
  out.Note(text + ": the chain file is " + name);
  // The same search the thanks line makes.
  std::string found = dos::SearchFile(name, dos::GetEnvValue("Path").view());
  if (found.empty()) {
    out.Note(std::string("no chain file: no ") + name +
             ", in any case, in the working directory or along PATH: the thanks line has no "
             "caller's name (no failure)");
    return;
  }
  std::string bytes;
  if (int code = sys.ReadAndPin(found, &bytes)) {
    out.Problem("cannot read the chain file " + found + ": " + CodeReason(code) +
                ": every run ends with " + Failure(code) +
                " after the message has been replaced; mend: let the board's user read it");
    return;
  }
  dos::TextReader chain;
  chain.Bind(found);
  chain.Open();
  chain.ReadLine();
  chain.ReadLine();
  dos::ShortString caller = chain.ReadLine();
  chain.Close();
  out.Note("chain file: " + found + ", caller name \"" + Quoted(caller.view()) + "\"" +
           (caller.empty() ? " (empty: the thanks line has no name)" : ""));
}

void CheckWorkingDirectory(ReadOnlySystem& sys, Findings& out) {
  dos::NameFacts here = sys.Inspect(".");
  if (!here.writable)
    out.Problem(
        "this user cannot make or remove files in the working directory: every run ends "
        "with " +
        Failure(dos::kAccessDenied) +
        " before the message is touched; mend: give the board's user write and search "
        "permission there");
  if (here.others_may_write && !here.sticky)
    out.Warn(
        "other accounts may write the working directory, and its sticky bit is not set: "
        "they can delete or swap the run's files between its steps; mend: make it the "
        "board user's alone (chmod 0755 .), or if it must be shared set the sticky bit "
        "(chmod 1777 .)");

  dos::NameFacts temp = sys.Inspect(run::kTempName);
  if (temp.exists) {
    std::string what;
    if (temp.directory) {
      what = "a directory";
    } else if (sys.CheckErasable(run::kTempName) != 0) {
      what = "read-only";
    } else if (!temp.removable) {
      what = here.sticky && !temp.mine ? "another user's, in a sticky directory"
                                       : "not to be removed by this user";
    }
    if (!what.empty()) {
      out.Problem(std::string("a ") + run::kTempName + " is in the way (" + what +
                  "): every run ends with " + Failure(dos::kAccessDenied) +
                  " before the message is touched; mend: remove it");
    } else {
      std::string text = std::string("a ") + run::kTempName + " is left from an earlier run";
      if (temp.link) text += " (a link)";
      if (!temp.mine) text += " (another user's)";
      text += ": the next run removes it";
      if (temp.link) text += ", the link itself and not the file it names";
      out.Note(text);
    }
  }

  dos::NameFacts lock = sys.Inspect(run::kLockName);
  if (lock.exists) {
    std::string what;
    std::string mend = "remove it, and the next run makes its own";
    if (lock.link) {
      what = "a link";
    } else if (!lock.regular) {
      what = "no plain file";
    } else if (!lock.mine) {
      what = "another user's file";
    } else if (lock.other_names) {
      what = "a second name of another file";
    } else if (!lock.readable) {
      what = "a file its owner may not read";
      mend = "chmod 600 " + std::string(run::kLockName);
    }
#ifdef _WIN32
    // Windows opens the lock for writing, which its read-only attribute
    // refuses.
    if (what.empty() && lock.read_only) {
      what = "read-only";
      mend = "attrib -r " + std::string(run::kLockName);
    }
#endif
    if (!what.empty()) {
      out.Problem(std::string(run::kLockName) + " is " + what + ": every run ends with " +
                  Failure(dos::kAccessDenied) + " before the message is touched; mend: " + mend);
    } else {
      out.Note(std::string(run::kLockName) +
               ": the lock the runs take turns on, the board user's own file, as it should be");
    }
  }
}

bool EndsLine(std::string_view text) {
  return !text.empty() && text.back() == '\n';
}

void CheckMessage(ReadOnlySystem& sys, Findings& out, const std::string& path,
                  const std::string& message) {
  if (!dos::ContainsText(path, "input.msg"))
    out.Note(
        "the message path lacks \"input.msg\": as the board's argument 1 huemark would "
        "refuse it with status 2; it is checked all the same");
  for (const char* name : {run::kTempName, run::kLockName})
    if (sys.SameFile(path, name))
      out.Problem("the message file " + path + " is " + name +
                  " under another name: a run on it ends with " + Failure(dos::kAccessDenied) +
                  ", the message unchanged; mend: give the board's message file");
  if (sys.CheckErasable(path) != 0)
    out.Problem("the message file " + path + " is read-only: a run on it ends with " +
                Failure(dos::kAccessDenied) +
                ", the message unchanged; mend: let its owner write it (chmod u+w)");
  if (!sys.Inspect(dos::DirectoryOf(path)).writable)
    out.Problem("this user cannot make files in the message's directory: a run on it ends with " +
                Failure(dos::kAccessDenied) +
                ", the message unchanged; mend: give the board's user write permission there");

  if (message.find(tagline::kFrameOpening) != std::string::npos) {
    out.Problem(
        "the message looks colourised already: it holds Huemark's tagline frame; a run "
        "on it puts colour codes into its escapes, breaking them, and adds a second "
        "tagline; mend: never run huemark twice on one message");
  } else if (message.find(dos::kHostColour) != std::string::npos ||
             message.find("\x1b[") != std::string::npos) {
    out.Warn(
        "the message holds colour codes already (the byte 3 or ANSI escapes): if huemark "
        "made them, a second run breaks them and adds a second tagline; mend: run huemark only "
        "on the message as the caller wrote it");
  }

  size_t ctrl_z = message.find(dos::kEndOfText);
  std::string_view copied = std::string_view(message).substr(0, ctrl_z);
  if (ctrl_z != std::string::npos) {
    out.Warn("the message holds a Ctrl-Z (byte 26) at byte " + std::to_string(ctrl_z + 1) +
             ": the copy stops there, what follows is not posted" +
             (EndsLine(copied) ? "" : ", and the tagline goes on the last line copied") +
             " (the caller's text: nothing on the board to mend)");
  } else if (!copied.empty() && !EndsLine(copied)) {
    out.Warn(
        "the message does not end with CR LF: the tagline goes on its last line, right "
        "after its text (the caller's text: nothing on the board to mend)");
  }
}

// The message as a run would post it: the copy with the line colour, then
// one tagline, made by the run's own code into memory.
std::string Posted(ReadOnlySystem& sys, const std::string& message_path,
                   const dos::ShortString& line_colour, const dos::ShortString& tag_colour,
                   const std::string& taglines_path) {
  dos::TextReader in;
  in.Bind(message_path);
  in.Open();
  dos::TextWriter out;
  out.Bind(ReadOnlySystem::kSinkName);
  out.Create();
  colour::Translator translator;
  colour::CopyColourised(in, out, line_colour, translator);
  in.Close();
  tagline::AppendFramedTagline(out, taglines_path, tag_colour);
  out.Close();
  return sys.Collected();
}

}  // namespace

bool Report::HasProblem() const {
  for (const Finding& finding : findings)
    if (finding.severity == Severity::kProblem) return true;
  return false;
}

std::string Quoted(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == dos::kHostColour) {
      out += "^C";
    } else if (byte < 0x20 || byte >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::string CodeReason(int code) {
  std::string reason;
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
    default:
      reason = "input/output error";
      break;
  }
  return reason + " (code " + std::to_string(code) + ")";
}

Report CheckBoard(ReadOnlySystem& sys, const std::string& settings_path,
                  const std::string* message_path) {
  Report report;
  Findings out(report);

  bool settings_read = false;
  run::Settings settings;
  std::string bytes;
  if (int code = sys.ReadAndPin(settings_path, &bytes)) {
    out.Problem("cannot read the settings file " + settings_path + ": " + CodeReason(code) +
                ": every run ends with " + Failure(code) +
                "; mend: check the path the board passes as argument 2");
  } else {
    settings_read = true;
    // The lines as a run reads them, by the run's own reader.
    dos::TextReader reader;
    reader.Bind(settings_path);
    reader.Open();
    size_t count = 0;
    while (!reader.AtEnd()) {
      reader.ReadLine();
      ++count;
    }
    reader.Close();
    reader.Open();
    settings = run::ReadSettings(reader);

    LineEnds ends = CountLineEnds(bytes);
    std::string line_ends = Describe(ends);
    if (ends.crlf == 0 && ends.cr == 0 && ends.lf > 0) {
      out.Problem(
          "the settings file has LF-only line ends: huemark ends a line only at a CR, so "
          "line 1 is the whole file (\"" +
          Quoted(settings.LineColour.view()) +
          "\"), put after every line break and bracket of every post, and lines 2 and 3 "
          "are empty; mend: " +
          LineEndsMend(settings_path));
    } else if (ends.lf > 0 || ends.cr > 0) {
      bool broken = false;
      for (const dos::ShortString* line :
           {&settings.LineColour, &settings.TagColour, &settings.TagDir})
        if (line->view().find('\n') != std::string_view::npos) broken = true;
      if (broken)
        out.Problem("the settings file has " + line_ends +
                    ": huemark ends a line only at a CR, so an LF alone stays in the line it "
                    "ends; mend: " +
                    LineEndsMend(settings_path));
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
    size_t ctrl_z = bytes.find(dos::kEndOfText);
    if (ctrl_z != std::string::npos && count < 3)
      out.Problem("the settings file holds a Ctrl-Z (byte 26) at byte " +
                  std::to_string(ctrl_z + 1) +
                  ", where huemark's reading ends: the lines after it are empty; mend: remove it");

    std::string lines = std::to_string(count) + (count == 1 ? " line" : " lines");
    if (count < 3)
      out.Note("the settings file has " + lines +
               " as huemark reads it: the missing lines count as empty");
    else if (count > 3)
      out.Note("the settings file has " + lines + ": those after line 3 are ignored");
    else
      out.Note("the settings file has 3 lines");

    CheckColourLine(out, 1, settings.LineColour.str());
    CheckColourLine(out, 2, settings.TagColour.str());
    CheckDirectoryList(sys, out, settings.TagDir.str());
  }

  dos::ShortString line_colour = dos::HostColourCode(settings.LineColour);
  dos::ShortString tag_colour = dos::HostColourCode(settings.TagColour);
  Taglines taglines;
  if (settings_read) taglines = CheckTaglinesFile(sys, out, settings.TagDir.str(), tag_colour);
  CheckChainFile(sys, out);
  CheckWorkingDirectory(sys, out);

  if (message_path != nullptr) {
    std::string message;
    dos::NameFacts facts = sys.Inspect(*message_path);
    if (facts.exists && !facts.directory && !facts.regular) {
      out.Problem("the message " + *message_path + " is no plain file: a run on it ends with " +
                  Failure(dos::kAccessDenied) + "; mend: give the path of a message file");
    } else if (int code = sys.ReadAndPin(*message_path, &message)) {
      out.Problem("cannot read the message file " + *message_path + ": " + CodeReason(code) +
                  ": a run on it ends with " + Failure(code) + "; mend: check the path");
    } else {
      CheckMessage(sys, out, *message_path, message);
      if (!taglines.path.empty()) {
        report.posted = Posted(sys, *message_path, line_colour, tag_colour, taglines.path);
        report.has_posted = true;
      }
    }
  }
  return report;
}

}  // namespace check
