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
  bool plain = false;  // the text without colour
  bool help = false;
  bool version = false;
  int columns = 80;                // where lines wrap; 0 never
  std::string message_path = "-";  // "-" is standard input
};

struct ParsedArgs {
  std::optional<Options> options;  // empty on a usage error
  std::string error;               // what was wrong, when options is empty
};

// `args` excludes the program name.
ParsedArgs ParseArgs(const std::vector<std::string_view>& args);

// How to call the program, without a final line end.
std::string UsageLine();

// The full --help text, including the default palette.
std::string HelpText();

// The --version line, with its LF.
std::string VersionText();

}  // namespace view
