#include "view/cli.h"

#include "view/arguments.h"
#include "view/palette.h"

namespace view {
namespace {

constexpr int kMostColumns = 10000;

// A number of columns, 0 to kMostColumns, in decimal digits only.
bool ParseColumns(std::string_view text, int& columns) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > kMostColumns) return false;
  columns = value;
  return true;
}

}  // namespace

ParsedArgs ParseArgs(const std::vector<std::string_view>& args) {
  static constexpr KnownOption kKnownOptions[] = {
      {"--html"},
      {"--plain"},
      {"--version"},
      {"--help"},
      {"-h"},
      {"--columns", "a number"},
      {"--palette", "a file name"},
  };
  auto error = [](std::string message) { return ParsedArgs{std::nullopt, std::move(message)}; };
  Arguments words = ReadArguments(args, kKnownOptions);
  if (!words.error.empty()) return error(std::move(words.error));
  if (words.files.size() > 1) return error("more than one message file given");

  Options options;
  if (!words.files.empty()) options.message_path = std::string(words.files[0]);
  for (const GivenOption& given : words.options) {
    std::string_view name = given.name;
    if (name == "--html") {
      options.html = true;
    } else if (name == "--plain") {
      options.plain = true;
    } else if (name == "--version") {
      options.version = true;
    } else if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--columns") {
      if (!ParseColumns(given.value, options.columns))
        return error("--columns needs a number from 0 to " + std::to_string(kMostColumns) +
                     ", not \"" + std::string(given.value) + "\"");
    } else if (name == "--palette") {
      if (given.value.empty()) return error("--palette needs a file name");
      options.palette_path = std::string(given.value);
    }
  }
  if (options.html && options.plain) return error("--html and --plain exclude each other");
  return ParsedArgs{options, {}};
}

std::string UsageLine() {
  return "usage: huemark-view [--palette FILE] [--html | --plain] [--columns N]\n"
         "                    [MESSAGEFILE | -]";
}

std::string HelpText() {
  std::string text = UsageLine();
  text +=
      "\n\n"
      "Shows a message file as a caller's PC screen shows it: host colour codes\n"
      "(byte 3 and a digit) become the palette's colours, ANSI escapes colour the\n"
      "text and move the cursor, a line of exactly 80 characters wraps at once, CR\n"
      "returns to the first column, and bytes 128-255 and the control bytes are\n"
      "shown as their CP437 characters. No escape of the message reaches this\n"
      "terminal: the ones the screen does not act on are shown as text.\n"
      "With no MESSAGEFILE, or with -, the message is read from standard input.\n"
      "\n"
      "  --palette FILE  override palette entries from FILE: lines \"D PARAMS\",\n"
      "                  D a digit and PARAMS SGR parameters such as 0;44;33;\n"
      "                  blank lines and lines starting with # are ignored\n"
      "  --html          write an HTML page of the message instead\n"
      "  --plain         write the text alone, with no colour (for mail or a log)\n"
      "  --columns N     the caller's screen is N columns wide (default 80;\n"
      "                  0 does not wrap)\n"
      "  --help          show this text\n"
      "  --version       show the version\n"
      "\n"
      "Default palette:\n";
  const Palette& palette = DefaultPalette();
  for (int digit = 0; digit < 10; ++digit) {
    const PaletteEntry& entry = palette.entries[digit];
    std::string line = "  " + std::to_string(digit) + "  " + entry.params;
    line.resize(16, ' ');
    text += line + entry.description + "\n";
  }
  text +=
      "\n"
      "\n"
      "The digits are the host colours of the board's settings lines 1 and 2.\n"
      "\n"
      "Exit status: 0 on success, 2 for a bad command line, palette or missing file,\n"
      "1 when the output could not be written.\n";
  return text;
}

std::string VersionText() {
  return std::string("huemark-view ") + HUEMARK_VERSION + "\n";
}

}  // namespace view
