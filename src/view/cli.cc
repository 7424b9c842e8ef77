#include "view/cli.h"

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
  Options options;
  bool have_file = false;
  bool options_done = false;
  auto error = [](std::string message) { return ParsedArgs{std::nullopt, std::move(message)}; };

  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    bool is_option = !options_done && arg.size() > 1 && arg[0] == '-';
    if (!is_option) {
      if (have_file) return error("more than one message file given");
      options.message_path = std::string(arg);
      have_file = true;
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--html") {
      options.html = true;
    } else if (arg == "--plain") {
      options.plain = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--columns" || arg.starts_with("--columns=")) {
      std::string_view value;
      if (arg == "--columns") {
        if (i + 1 >= args.size()) return error("--columns needs a number");
        value = args[++i];
      } else {
        value = arg.substr(10);
      }
      if (!ParseColumns(value, options.columns))
        return error("--columns needs a number from 0 to " + std::to_string(kMostColumns) +
                     ", not \"" + std::string(value) + "\"");
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--palette") {
      if (i + 1 >= args.size()) return error("--palette needs a file name");
      options.palette_path = std::string(args[++i]);
    } else if (arg.starts_with("--palette=")) {
      std::string_view path = arg.substr(10);
      if (path.empty()) return error("--palette needs a file name");
      options.palette_path = std::string(path);
    } else {
      return error("unknown option: " + std::string(arg));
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
