#include "view/sgr_model.h"

#include <array>
#include <utility>

namespace view {
namespace {

constexpr std::array<Rgb, 16> kVga = {{
    {0x00, 0x00, 0x00},  // black
    {0xAA, 0x00, 0x00},  // red
    {0x00, 0xAA, 0x00},  // green
    {0xAA, 0x55, 0x00},  // brown
    {0x00, 0x00, 0xAA},  // blue
    {0xAA, 0x00, 0xAA},  // magenta
    {0x00, 0xAA, 0xAA},  // cyan
    {0xAA, 0xAA, 0xAA},  // grey
    {0x55, 0x55, 0x55},  // dark grey
    {0xFF, 0x55, 0x55},  // bright red
    {0x55, 0xFF, 0x55},  // bright green
    {0xFF, 0xFF, 0x55},  // yellow
    {0x55, 0x55, 0xFF},  // bright blue
    {0xFF, 0x55, 0xFF},  // bright magenta
    {0x55, 0xFF, 0xFF},  // bright cyan
    {0xFF, 0xFF, 0xFF},  // white
}};

// Numbers larger than any SGR code are clamped so that they stay unknown.
constexpr unsigned kClamp = 100000;

}  // namespace

Rgb VgaRgb(int colour) {
  return kVga[static_cast<unsigned>(colour) % 16];
}

std::string CssHex(Rgb rgb) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "#";
  for (uint8_t v : {rgb.r, rgb.g, rgb.b}) {
    out += kDigits[v >> 4];
    out += kDigits[v & 0xF];
  }
  return out;
}

bool IsSgrParamList(std::string_view params) {
  for (char c : params) {
    if (c != ';' && (c < '0' || c > '9')) return false;
  }
  return true;
}

void SgrModel::Reset() {
  *this = SgrModel();
}

bool SgrModel::Apply(std::string_view params) {
  if (!IsSgrParamList(params)) return false;
  // Extended colours (38;5;N and 38;2;R;G;B) have no place on a 16-colour
  // screen; their arguments are passed over so they are not read as codes.
  bool extended = false;  // the code before was 38 or 48
  int skip = 0;           // arguments still to pass over
  auto take = [&](unsigned code) {
    if (skip > 0) {
      --skip;
      return;
    }
    if (extended) {
      extended = false;
      if (code == 5 || code == 2) {
        skip = code == 5 ? 1 : 3;
        return;
      }
    }
    if (code == 38 || code == 48) {
      extended = true;
      return;
    }
    ApplyOne(code);
  };
  unsigned value = 0;
  for (char c : params) {
    if (c == ';') {
      take(value);
      value = 0;
    } else {
      value = value * 10 + static_cast<unsigned>(c - '0');
      if (value > kClamp) value = kClamp;
    }
  }
  take(value);
  return true;
}

void SgrModel::ApplyOne(unsigned code) {
  if (code == 0) {
    Reset();
  } else if (code == 1) {
    bold_ = true;
  } else if (code == 5) {
    blink_ = true;
  } else if (code == 7) {
    reverse_ = true;
  } else if (code == 8) {
    conceal_ = true;
  } else if (code == 27) {
    reverse_ = false;
  } else if (code == 28) {
    conceal_ = false;
  } else if (code == 22) {
    bold_ = false;
  } else if (code == 25) {
    blink_ = false;
  } else if (code >= 30 && code <= 37) {
    foreground_ = static_cast<int>(code - 30);
  } else if (code == 39) {
    foreground_ = kGrey;
  } else if (code >= 40 && code <= 47) {
    background_ = static_cast<int>(code - 40);
  } else if (code == 49) {
    background_ = kBlack;
  } else if (code >= 90 && code <= 97) {
    foreground_ = static_cast<int>(code - 90 + 8);
  } else if (code >= 100 && code <= 107) {
    background_ = static_cast<int>(code - 100 + 8);
  }
  // Anything else (underline, italics, fonts, ...) does not change colours.
}

CellStyle SgrModel::style() const {
  CellStyle s;
  s.foreground = (bold_ && foreground_ < 8) ? foreground_ + 8 : foreground_;
  s.background = background_;
  if (reverse_) std::swap(s.foreground, s.background);
  if (conceal_) s.foreground = s.background;
  s.bold = bold_;
  s.blink = blink_;
  return s;
}

}  // namespace view
