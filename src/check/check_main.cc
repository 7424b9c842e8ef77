// huemark-check: the board looked at before it goes live. Run in the
// board's working directory, as the board's user, with the board's
// environment, it reads what a run of huemark would read and reports one
// finding a line. It never writes a file.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "check/board_check.h"
#include "check/read_only_system.h"
#include "dos/binary_streams.h"
#include "dos/system.h"
#include "view/palette.h"
#include "view/render_ansi.h"
#ifdef _WIN32
#include "dos/oem_text-win32.h"
#endif

namespace {

// A file named on the command line as huemark names it. On Windows the C
// runtime hands over the arguments in the ANSI code page, and the board's
// file calls take the OEM one: the name is spelled anew in that.
std::string BoardName(std::string_view arg) {
#ifdef _WIN32
  return dos::OemFromAnsi(arg);
#else
  return std::string(arg);
#endif
}

constexpr int kExitGood = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;
constexpr int kColumns = 80;

constexpr const char* kUsage = "usage: huemark-check SETTINGS-FILE [MESSAGE-FILE]";

const char* kHelp =
    "\n\n"
    "Run in the board's working directory, as the board's user and with the\n"
    "board's environment, it reads what `huemark MESSAGE SETTINGS-FILE` would read\n"
    "there and reports one finding a line: the settings file, the taglines file,\n"
    "the chain file and the working directory, each with what it does to posts\n"
    "and how to mend it. With MESSAGE-FILE it also shows that message as a run\n"
    "would post it, as huemark-view shows it. It never writes a file.\n"
    "\n"
    "  problem:  runs would fail, or posts would look wrong\n"
    "  warning:  a risk, or something callers may notice; runs still work\n"
    "  note:     where things are, what is as it should be\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 when runs would succeed and posts look as meant, 1 when a\n"
    "problem was found, 2 for a bad command line.\n";

const char* Label(check::Severity severity) {
  switch (severity) {
    case check::Severity::kProblem:
      return "problem: ";
    case check::Severity::kWarning:
      return "warning: ";
    case check::Severity::kNote:
      break;
  }
  return "note: ";
}

int Usage(const std::string& error) {
  std::cerr << "huemark-check: " << error << "\n" << kUsage << "\n";
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  dos::SetBinaryStandardStreams();
  std::vector<std::string> files;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        options_done = true;
      } else if (arg == "--help" || arg == "-h") {
        std::cout << kUsage << kHelp;
        return std::cout.flush() ? kExitGood : kExitProblem;
      } else if (arg == "--version") {
        std::cout << "huemark-check " << HUEMARK_VERSION << "\n";
        return std::cout.flush() ? kExitGood : kExitProblem;
      } else {
        return Usage("unknown option: " + std::string(arg));
      }
    } else {
      files.push_back(BoardName(arg));
    }
  }
  if (files.empty()) return Usage("the settings file is missing");
  if (files.size() > 2) return Usage("more than a settings file and a message file given");

  check::ReadOnlySystem system(&dos::OperatingSystem());
  dos::SetSystem(&system);
  const std::string* message = files.size() == 2 ? &files[1] : nullptr;
  check::Report report = check::CheckBoard(system, files[0], message);

  std::string out;
  int problems = 0, warnings = 0;
  for (const check::Finding& finding : report.findings) {
    out += Label(finding.severity);
    out += finding.text;
    out += '\n';
    if (finding.severity == check::Severity::kProblem) ++problems;
    if (finding.severity == check::Severity::kWarning) ++warnings;
  }
  if (problems > 0) {
    out += std::to_string(problems) + (problems == 1 ? " problem" : " problems") +
           " found: runs on this board would fail or posts look wrong.\n";
  } else {
    out += "No problems found";
    if (warnings > 0)
      out += " (" + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings") + ")";
    out += ": runs on this board would succeed.\n";
  }
  if (message != nullptr) {
    if (report.has_posted) {
      out += "\nThe message as a run would post it (with one tagline picked at random):\n\n";
      out += view::RenderAnsi(report.posted, view::DefaultPalette(), kColumns);
    } else {
      out += "\nThe message is not shown: a run would not get as far as posting it.\n";
    }
  }
  std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "huemark-check: cannot write the report\n";
    return kExitProblem;
  }
  return problems > 0 ? kExitProblem : kExitGood;
}
