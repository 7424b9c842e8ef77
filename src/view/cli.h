// Command line of huemark-view.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace view {

struct Options {
  std::optional<std::string> palette_path;
  bool html = false;
  bool help = false;
  bool version = false;
  std::string message_path = "-";  // "-" is standard input
};

struct ParsedArgs {
  std::optional<Options> options;  // empty on a usage error
  std::string error;               // what was wrong, when options is empty
};

// `args` excludes the program name.
ParsedArgs ParseArgs(const std::vector<std::string_view>& args);

// One line: how to call the program.
std::string UsageLine();

// The --version line: the program's name and the project's version.
std::string VersionLine();

// The full --help text, including the default palette.
std::string HelpText();

}  // namespace view
