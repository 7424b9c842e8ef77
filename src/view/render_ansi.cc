#include "view/render_ansi.h"

#include "view/cp437.h"
#include "view/screen.h"

namespace view {
namespace {

// Appends the SGR sequence that draws `style` from any state: bright
// foregrounds as bold, bright backgrounds as 100-107, a black background as
// the terminal's own.
void AppendSgr(std::string& out, const CellStyle& style) {
  out += "\x1b[0";
  if (style.foreground >= 8) out += ";1";
  if (style.blink) out += ";5";
  out += ";3";
  out += static_cast<char>('0' + style.foreground % 8);
  if (style.background >= 8) {
    out += ";10";
    out += static_cast<char>('0' + style.background - 8);
  } else if (style.background != kBlack) {
    out += ";4";
    out += static_cast<char>('0' + style.background);
  }
  out += 'm';
}

// Writes each row in its colours and ends it with LF. The terminal's own
// wrapping is off while a row's last column is written, so a full row is one
// row both where writing the last column wraps at once and where the wrap
// waits for the next character.
class AnsiRows : public RowSink {
 public:
  AnsiRows(std::string& out, int columns) : out_(out), columns_(static_cast<size_t>(columns)) {}

  void Row(std::span<const Cell> cells) override {
    for (size_t i = 0; i < cells.size(); ++i) {
      const Cell& cell = cells[i];
      const CellStyle style = cell.written ? cell.style : CellStyle();
      if (!styled_ || style != style_) {
        AppendSgr(out_, style);
        style_ = style;
        styled_ = true;
      }
      bool last_column = i + 1 == columns_;
      if (last_column) out_ += "\x1b[?7l";
      out_ += Cp437GlyphUtf8(cell.written ? cell.byte : ' ');
      if (last_column) out_ += "\x1b[?7h";
    }
    // A line end that scrolls the terminal fills the new row with the
    // background in force.
    if (styled_ && style_.background != kBlack) {
      out_ += "\x1b[0m";
      styled_ = false;
    }
    out_ += '\n';
  }

 private:
  std::string& out_;
  size_t columns_;
  bool styled_ = false;  // false: the terminal's own colours are in force
  CellStyle style_;
};

class PlainRows : public RowSink {
 public:
  explicit PlainRows(std::string& out) : out_(out) {}

  void Row(std::span<const Cell> cells) override {
    for (const Cell& cell : cells) out_ += Cp437GlyphUtf8(cell.written ? cell.byte : ' ');
    out_ += '\n';
  }

 private:
  std::string& out_;
};

}  // namespace

std::string RenderAnsi(std::string_view message, const Palette& palette, int columns) {
  std::string out;
  out.reserve(message.size() * 2 + 8);
  AnsiRows rows(out, columns);
  DrawMessage(message, palette, columns, rows);
  out += "\x1b[0m";
  return out;
}

std::string RenderPlain(std::string_view message, int columns) {
  std::string out;
  out.reserve(message.size() + 1);
  PlainRows rows(out);
  DrawMessage(message, DefaultPalette(), columns, rows);
  return out;
}

}  // namespace view
