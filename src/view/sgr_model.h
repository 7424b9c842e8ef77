// The colour state of a caller's ANSI terminal, driven by SGR parameter lists
// ("0;1;33"). Colours are numbered in ANSI order (0 black, 1 red, 2 green,
// 3 brown/yellow, 4 blue, 5 magenta, 6 cyan, 7 grey), and 8..15 are their
// bright variants; RGB values are the VGA text-mode ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace view {

enum Colour : int {
  kBlack = 0,
  kRed = 1,
  kGreen = 2,
  kBrown = 3,
  kBlue = 4,
  kMagenta = 5,
  kCyan = 6,
  kGrey = 7,
  kDarkGrey = 8,
  kBrightRed = 9,
  kBrightGreen = 10,
  kYellow = 11,
  kBrightBlue = 12,
  kBrightMagenta = 13,
  kBrightCyan = 14,
  kWhite = 15,
};

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The VGA RGB value of colour 0..15; other values are taken modulo 16.
Rgb VgaRgb(int colour);

// "#rrggbb", lower case.
std::string CssHex(Rgb rgb);

// What a cell drawn now would look like. `foreground` already includes the
// brightening that bold gives colours 0..7, and both colours the swap of
// reverse video (7) and the hiding of concealed text (8).
struct CellStyle {
  int foreground = kGrey;
  int background = kBlack;
  bool bold = false;
  bool blink = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

class SgrModel {
 public:
  // Grey on black, no attributes: the state after "0".
  void Reset();

  // Applies the parameters of one ESC '[' ... 'm' sequence, left to right.
  // An empty list or an empty field means 0. Returns false, changing
  // nothing, when `params` holds anything but digits and ';'.
  bool Apply(std::string_view params);

  CellStyle style() const;
  Rgb ForegroundRgb() const { return VgaRgb(style().foreground); }
  Rgb BackgroundRgb() const { return VgaRgb(style().background); }

 private:
  void ApplyOne(unsigned code);

  int foreground_ = kGrey;  // as selected; bold brightens 0..7 when drawn
  int background_ = kBlack;
  bool bold_ = false;
  bool blink_ = false;
  bool reverse_ = false;
  bool conceal_ = false;
};

// True when `params` is a well-formed SGR parameter list: digits and ';'.
bool IsSgrParamList(std::string_view params);

}  // namespace view
