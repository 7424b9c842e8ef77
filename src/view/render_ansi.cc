#include "view/render_ansi.h"

#include "view/cp437.h"
#include "view/screen.h"

namespace view {
namespace {

// Where a row is written: room for its longest form is made at the end of
// `out` and given back at the end.
class RowWriter {
 public:
  RowWriter(std::string& out, size_t cells) : out_(out), start_(out.size()) {
    out_.resize(start_ + cells * kMostPerCell + kMostPerRow);
    at_ = out_.data() + start_;
  }
  ~RowWriter() { out_.resize(static_cast<size_t>(at_ - out_.data())); }

  void Put(char c) { *at_++ = c; }
  void Put(std::string_view text) {
    for (char c : text) *at_++ = c;
  }
  void Glyph(const Cell& cell) {
    unsigned char byte = cell.written ? cell.byte : ' ';
    if (byte >= 0x20 && byte < 0x7F) {
      *at_++ = static_cast<char>(byte);
    } else {
      Put(Cp437GlyphUtf8(byte));
    }
  }
  // The SGR sequence that draws `style` from any state: bright foregrounds
  // as bold, bright backgrounds as 100-107, a black background as the
  // terminal's own.
  void Sgr(const CellStyle& style) {
    Put("\x1b[0");
    if (style.foreground >= 8) Put(";1");
    if (style.blink) Put(";5");
    Put(";3");
    Put(static_cast<char>('0' + style.foreground % 8));
    if (style.background >= 8) {
      Put(";10");
      Put(static_cast<char>('0' + style.background - 8));
    } else if (style.background != kBlack) {
      Put(";4");
      Put(static_cast<char>('0' + style.background));
    }
    Put('m');
  }

 private:
  // A cell: its colours (at most 16 bytes) and its glyph (3); a row: the
  // wrap switch (10), a reset (4) and the line end.
  static constexpr size_t kMostPerCell = 19;
  static constexpr size_t kMostPerRow = 15;

  std::string& out_;
  size_t start_;
  char* at_;
};

// Writes each row in its colours and ends it with LF. The terminal's own
// wrapping is off while a row's last column is written, so a full row is one
// row both where writing the last column wraps at once and where the wrap
// waits for the next character.
class AnsiRows : public RowSink {
 public:
  AnsiRows(std::string& out, int columns) : out_(out), columns_(static_cast<size_t>(columns)) {}

  void Row(std::span<const Cell> cells) override {
    RowWriter row(out_, cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
      const Cell& cell = cells[i];
      const CellStyle style = cell.written ? cell.style : CellStyle();
      if (!styled_ || style != style_) {
        row.Sgr(style);
        style_ = style;
        styled_ = true;
      }
      bool last_column = i + 1 == columns_;
      if (last_column) row.Put("\x1b[?7l");
      row.Glyph(cell);
      if (last_column) row.Put("\x1b[?7h");
    }
    // A line end that scrolls the terminal fills the new row with the
    // background in force.
    if (styled_ && style_.background != kBlack) {
      row.Put("\x1b[0m");
      styled_ = false;
    }
    row.Put('\n');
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
    RowWriter row(out_, cells.size());
    for (const Cell& cell : cells) row.Glyph(cell);
    row.Put('\n');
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
