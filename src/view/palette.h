// The board's palette: what each host colour code (byte 3 followed by a digit)
// turns into on a caller's ANSI terminal. Each of the ten entries is an SGR
// parameter list, sent to the caller as ESC '[' PARAMS 'm'.
//
// Built-in default, used for every digit a palette file does not give:
//   0  0;37       grey
//   1  0;1;36     bright cyan
//   2  0;1;33     yellow
//   3  0;35       magenta
//   4  0;1;44;37  white on blue
//   5  0;32       green
//   6  0;1;5;31   blinking bright red
//   7  0;1;34     bright blue
//   8  0;34       blue
//   9  0;36       cyan
//
// A palette file overrides some of them, one `D PARAMS` line each:
//   # comments and blank lines are ignored
//   5 1;32
//   4 0;44;33
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace view {

struct PaletteEntry {
  std::string params;       // SGR parameters, e.g. "0;1;33"
  std::string description;  // for --help, e.g. "yellow"
};

struct Palette {
  std::array<PaletteEntry, 10> entries;

  const std::string& Params(int digit) const { return entries[digit].params; }
};

const Palette& DefaultPalette();

struct PaletteError {
  int line = 0;  // 1-based
  std::string message;
};

// Reads a palette file's text over `palette`, which keeps the entries the
// file does not give. Stops at the first malformed line and reports it;
// `palette` may then be partly updated.
std::optional<PaletteError> ParsePalette(std::string_view text, Palette& palette);

}  // namespace view
