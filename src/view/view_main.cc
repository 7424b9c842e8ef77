// huemark-view: shows a processed message as callers will see it, on this
// terminal or as an HTML page.
#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "dos/binary_streams.h"
#include "view/cli.h"
#include "view/palette.h"
#include "view/read_file.h"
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

}  // namespace

int main(int argc, char** argv) {
  dos::SetBinaryStandardStreams();
  std::vector<std::string_view> args(argv + 1, argv + argc);
  view::ParsedArgs parsed = view::ParseArgs(args);
  if (!parsed.options) {
    std::cerr << "huemark-view: " << parsed.error << "\n" << view::UsageLine() << "\n";
    return kExitUsage;
  }
  const view::Options& options = *parsed.options;
  if (options.help || options.version) {
    std::cout << (options.help ? view::HelpText() : view::VersionText());
    return std::cout.flush() ? 0 : kExitOutput;
  }

  view::Palette palette = view::DefaultPalette();
  if (options.palette_path) {
    std::string text, reason;
    if (!view::ReadWholeFile(*options.palette_path, text, reason)) {
      std::cerr << "huemark-view: cannot read palette file " << *options.palette_path << ": "
                << reason << "\n";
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
      std::cerr << "huemark-view: cannot read standard input: " << std::strerror(errno) << "\n";
      return kExitUsage;
    }
  } else {
    std::string reason;
    if (!view::ReadWholeFile(options.message_path, message, reason)) {
      std::cerr << "huemark-view: cannot read message file " << options.message_path << ": "
                << reason << "\n";
      return kExitUsage;
    }
  }

  std::string output;
  if (options.html) {
    output = view::RenderHtmlPage(
        message, palette, from_stdin ? "standard input" : options.message_path, options.columns);
  } else if (options.plain) {
    output = view::RenderPlain(message, options.columns);
  } else {
    output = view::RenderAnsi(message, palette, options.columns);
  }
  std::cout.write(output.data(), static_cast<std::streamsize>(output.size()));
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "huemark-view: cannot write the output\n";
    return kExitOutput;
  }
  return 0;
}
