// huemark-view: shows a processed message as callers will see it, on this
// terminal or as an HTML page.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "view/cli.h"
#include "view/palette.h"
#include "view/render_ansi.h"
#include "view/render_html.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitOutput = 1;

bool ReadAll(std::istream& in, std::string& out) {
  std::ostringstream buffer;
  buffer << in.rdbuf();
  out = std::move(buffer).str();
  return !in.bad();
}

bool ReadFile(const std::string& path, std::string& out) {
  // A directory opens as a stream on some systems and then reads as empty.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  return ReadAll(in, out);
}

// Messages are bytes: standard input and output pass them unchanged, byte
// 26 and lone LFs included. On Windows that takes binary mode, and a
// console shows the escapes only with its ANSI processing on.
void SetStandardHandles() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(out, &mode)) SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  SetStandardHandles();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  view::ParsedArgs parsed = view::ParseArgs(args);
  if (!parsed.options) {
    std::cerr << "huemark-view: " << parsed.error << "\n" << view::UsageLine() << "\n";
    return kExitUsage;
  }
  const view::Options& options = *parsed.options;
  if (options.help) {
    std::cout << view::HelpText();
    return std::cout.flush() ? 0 : kExitOutput;
  }
  if (options.version) {
    std::cout << view::VersionLine() << "\n";
    return std::cout.flush() ? 0 : kExitOutput;
  }

  view::Palette palette = view::DefaultPalette();
  if (options.palette_path) {
    std::string text;
    if (!ReadFile(*options.palette_path, text)) {
      std::cerr << "huemark-view: cannot read palette file " << *options.palette_path << "\n";
      return kExitUsage;
    }
    if (auto error = view::ParsePalette(text, palette)) {
      std::cerr << "huemark-view: " << *options.palette_path << ":" << error->line << ": "
                << error->message << "\n";
      return kExitUsage;
    }
  }

  std::string message;
  bool from_stdin = options.message_path == "-";
  if (from_stdin) {
    if (!ReadAll(std::cin, message)) {
      std::cerr << "huemark-view: cannot read standard input\n";
      return kExitUsage;
    }
  } else if (!ReadFile(options.message_path, message)) {
    std::cerr << "huemark-view: cannot read message file " << options.message_path << "\n";
    return kExitUsage;
  }

  std::string output;
  if (options.html) {
    output = view::RenderHtmlPage(message, palette,
                                  from_stdin ? "standard input" : options.message_path);
  } else {
    output = view::RenderAnsi(message, palette);
  }
  std::cout.write(output.data(), static_cast<std::streamsize>(output.size()));
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "huemark-view: cannot write the output\n";
    return kExitOutput;
  }
  return 0;
}
