// huemark-check: the board looked at before it goes live. Run in the
// board's working directory, as the board's user, with the board's
// environment, it reads what a run of huemark would read and reports one
// finding a line. It never writes a file.
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "check/board_check.h"
#include "check/report_text.h"
#include "dos/binary_streams.h"
#include "dos/command_line.h"
#include "dos/standard_handles.h"
#include "dos/terminal_width.h"
#include "view/arguments.h"

namespace {

constexpr int kExitGood = 0;
constexpr int kExitProblem = 1;
constexpr int kExitUsage = 2;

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
    "On a terminal the findings wrap to its width; to a pipe or a file each is one\n"
    "line. The command line is split at blanks as huemark splits its own.\n"
    "\n"
    "Exit status: 0 when runs would succeed and posts look as meant, 1 when a\n"
    "problem was found or the report could not be written, 2 for a bad command\n"
    "line.\n";

constexpr view::KnownOption kOptions[] = {{"--help"}, {"-h"}, {"--version"}};

int Usage(const std::string& error) {
  std::cerr << "huemark-check: " << error << "\n" << kUsage << "\n";
  return kExitUsage;
}

int Show(const std::string& text) {
  std::cout << text;
  return std::cout.flush() ? kExitGood : kExitProblem;
}

// The words of the command line as huemark takes its own: split at blanks
// and tabs, quotes meaning nothing, and on Windows the process's command
// line in the board's code page.
std::vector<std::string> CommandWords(int argc, char** argv) {
  dos::TakeCommandLine(argc, argv);
  std::vector<std::string> words;
  for (int n = 1; !dos::CommandArgument(n).empty(); ++n) words.push_back(dos::CommandArgument(n));
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  dos::ReserveStandardHandles();
  dos::FailWritesToClosedPipes();
  dos::SetBinaryStandardStreams();
  std::vector<std::string> words = CommandWords(argc, argv);
  view::Arguments args =
      view::ReadArguments(std::vector<std::string_view>(words.begin(), words.end()), kOptions);
  if (!args.error.empty()) return Usage(args.error);
  for (const view::GivenOption& option : args.options) {
    if (option.name == "--version")
      return Show(std::string("huemark-check ") + HUEMARK_VERSION + "\n");
    return Show(std::string(kUsage) + kHelp);
  }
  if (args.files.empty()) return Usage("the settings file is missing");
  if (args.files.size() > 2) return Usage("more than a settings file and a message file given");

  std::vector<std::string> files(args.files.begin(), args.files.end());
  const std::string* message = files.size() == 2 ? &files[1] : nullptr;
  check::Report report = check::CheckBoard(files[0], message);

  std::string out = check::ReportText(report, message != nullptr, dos::StandardOutputColumns());
  std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "huemark-check: cannot write the report\n";
    return kExitProblem;
  }
  return report.HasProblem() ? kExitProblem : kExitGood;
}
