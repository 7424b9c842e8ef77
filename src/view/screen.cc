#include "view/screen.h"

#include <algorithm>
#include <array>
#include <vector>

#include "view/message_scan.h"

namespace view {
namespace {

// Where the cursor may go on a screen that never wraps, and the largest
// number a control sequence's parameter counts as.
constexpr int kWidestRow = 10000;

// Up to this many parameters of a control sequence are read; the rest are
// ignored.
constexpr size_t kMostParams = 4;

struct Params {
  std::array<int, kMostParams> values{};  // 0 where not given
  size_t count = 0;

  // Parameter i, with 0 or a missing one counted as 1: the count of a move.
  int Count(size_t i) const { return i < count && values[i] > 0 ? values[i] : 1; }
  int Value(size_t i) const { return i < count ? values[i] : 0; }
};

// Reads "12;3" into numbers; false for anything but digits and ';' (the
// private forms, such as "?7", which a caller's screen does not act on).
bool ReadParams(std::string_view text, Params& params) {
  params = Params();
  if (text.empty()) return true;
  params.count = 1;
  for (char c : text) {
    if (c == ';') {
      ++params.count;
    } else if (c >= '0' && c <= '9') {
      if (params.count > kMostParams) continue;
      int& value = params.values[params.count - 1];
      value = std::min(value * 10 + (c - '0'), kWidestRow);
    } else {
      return false;
    }
  }
  params.count = std::min(params.count, kMostParams);
  return true;
}

class Screen {
 public:
  Screen(int columns, RowSink& sink) : columns_(columns), sink_(sink) {}

  void Draw(unsigned char byte, const CellStyle& style) {
    std::vector<Cell>& row = RowAt(row_);
    size_t at = static_cast<size_t>(column_);
    if (at < row.size()) {
      row[at] = Cell{byte, true, style};
    } else {
      row.resize(at);
      row.push_back(Cell{byte, true, style});
    }
    if (columns_ > 0 && column_ + 1 >= columns_) {
      column_ = 0;
      Index();
    } else if (column_ < LastColumn()) {
      ++column_;
    }
  }

  // Draws `length` bytes that are all drawn as glyphs.
  void DrawRun(const char* bytes, size_t length, const CellStyle& style) {
    if (columns_ == 0) {
      for (size_t i = 0; i < length; ++i) Draw(static_cast<unsigned char>(bytes[i]), style);
      return;
    }
    while (length > 0) {
      std::vector<Cell>& row = RowAt(row_);
      size_t at = static_cast<size_t>(column_);
      size_t take = std::min(length, static_cast<size_t>(columns_ - column_));
      if (row.size() < at + take) row.resize(at + take);
      Cell* cells = row.data() + at;
      for (size_t i = 0; i < take; ++i)
        cells[i] = Cell{static_cast<unsigned char>(bytes[i]), true, style};
      bytes += take;
      length -= take;
      column_ += static_cast<int>(take);
      if (column_ >= columns_) {
        column_ = 0;
        Index();
      }
    }
  }

  void CarriageReturn() { column_ = 0; }

  void LineFeed() {
    column_ = 0;
    Index();
  }

  void Backspace() {
    if (column_ > 0) --column_;
  }

  void Tab() { column_ = std::min((column_ / 8 + 1) * 8, LastColumn()); }

  // What a cleared screen leaves in the preview: everything shown so far,
  // with a fresh screen below it and the cursor at its top left.
  void NewPage() {
    Flush();
    top_ = 0;
    row_ = 0;
    column_ = 0;
  }

  void SaveCursor() {
    saved_row_ = row_;
    saved_column_ = column_;
  }

  void RestoreCursor() {
    row_ = saved_row_;
    column_ = std::min(saved_column_, LastColumn());
  }

  // A control sequence other than SGR.
  void Control(const Token& token, const CellStyle& style) {
    Params p;
    if (!token.csi_intermediates.empty() || !ReadParams(token.csi_params, p)) return;
    switch (token.csi_final) {
      case 'A':
        row_ = std::max(row_ - p.Count(0), 0);
        break;
      case 'B':
        row_ = std::min(row_ + p.Count(0), kScreenRows - 1);
        break;
      case 'C':
        column_ = std::min(column_ + p.Count(0), LastColumn());
        break;
      case 'D':
        column_ = std::max(column_ - p.Count(0), 0);
        break;
      case 'E':
        row_ = std::min(row_ + p.Count(0), kScreenRows - 1);
        column_ = 0;
        break;
      case 'F':
        row_ = std::max(row_ - p.Count(0), 0);
        column_ = 0;
        break;
      case 'G':
        column_ = std::min(p.Count(0) - 1, LastColumn());
        break;
      case 'd':
        row_ = std::min(p.Count(0) - 1, kScreenRows - 1);
        break;
      case 'H':
      case 'f':
        row_ = std::min(p.Count(0) - 1, kScreenRows - 1);
        column_ = std::min(p.Count(1) - 1, LastColumn());
        break;
      case 'J':
        EraseInDisplay(p.Value(0), style);
        break;
      case 'K':
        EraseInRow(row_, p.Value(0), style);
        break;
      case 's':
        if (p.count == 0) SaveCursor();
        break;
      case 'u':
        if (p.count == 0) RestoreCursor();
        break;
      default:
        break;  // draws nothing on a caller's screen
    }
  }

  void Finish() { Flush(); }

 private:
  std::vector<Cell>& RowAt(int row) { return rows_[(top_ + row) % kScreenRows]; }

  int LastColumn() const { return (columns_ > 0 ? columns_ : kWidestRow) - 1; }

  // Down one row; below the last row the screen scrolls and its top row is
  // final.
  void Index() {
    if (row_ + 1 < kScreenRows) {
      ++row_;
      return;
    }
    Emit(RowAt(0));
    top_ = (top_ + 1) % kScreenRows;
  }

  void Emit(std::vector<Cell>& row) {
    size_t length = row.size();
    while (length > 0 && !row[length - 1].written) --length;
    sink_.Row(std::span<const Cell>(row.data(), length));
    row.clear();
  }

  // Hands on every row above the cursor and every written row below it,
  // leaving the screen empty.
  void Flush() {
    int end = row_;
    for (int row = row_; row < kScreenRows; ++row) {
      for (const Cell& cell : RowAt(row)) {
        if (cell.written) {
          end = row + 1;
          break;
        }
      }
    }
    for (int row = 0; row < kScreenRows; ++row) {
      if (row < end) {
        Emit(RowAt(row));
      } else {
        RowAt(row).clear();
      }
    }
  }

  // Cells [from, to) of a row become blanks; on a coloured background they
  // are spaces in that colour, as a caller's screen erases.
  void Erase(int row_index, int from, int to, const CellStyle& style) {
    std::vector<Cell>& row = RowAt(row_index);
    bool coloured = style.background != kBlack;
    size_t end = static_cast<size_t>(to);
    size_t start = static_cast<size_t>(from);
    if (!coloured) {
      if (end >= row.size()) {
        row.resize(std::min(start, row.size()));
        return;
      }
      std::fill(row.begin() + start, row.begin() + end, Cell());
      return;
    }
    if (row.size() < end) row.resize(end);
    std::fill(row.begin() + start, row.begin() + end, Cell{' ', true, style});
  }

  // The end of a row for erasing: the screen's width, or on a screen that
  // never wraps what the row holds.
  int RowEnd(int row) { return columns_ > 0 ? columns_ : static_cast<int>(RowAt(row).size()); }

  void EraseInRow(int row, int mode, const CellStyle& style) {
    if (mode == 0) {
      Erase(row, std::min(column_, RowEnd(row)), std::max(column_, RowEnd(row)), style);
    } else if (mode == 1) {
      Erase(row, 0, column_ + 1, style);
    } else if (mode == 2) {
      Erase(row, 0, RowEnd(row), style);
    }
  }

  void EraseInDisplay(int mode, const CellStyle& style) {
    if (mode == 2) {
      NewPage();
    } else if (mode == 0) {
      EraseInRow(row_, 0, style);
      for (int row = row_ + 1; row < kScreenRows; ++row) Erase(row, 0, RowEnd(row), style);
    } else if (mode == 1) {
      EraseInRow(row_, 1, style);
      for (int row = 0; row < row_; ++row) Erase(row, 0, RowEnd(row), style);
    }
  }

  int columns_;
  RowSink& sink_;
  std::array<std::vector<Cell>, kScreenRows> rows_;
  int top_ = 0;     // the index in rows_ of the screen's top row
  int row_ = 0;     // the cursor, from the top left
  int column_ = 0;  //
  int saved_row_ = 0;
  int saved_column_ = 0;
};

// True for the bytes drawn as glyphs: all but the controls that move the
// cursor, clear the screen or draw nothing.
bool IsDrawn(unsigned char byte) {
  if (byte >= 0x20) return true;
  switch (byte) {
    case '\r':
    case '\n':
    case '\b':
    case '\t':
    case '\f':
    case '\0':
    case '\a':
      return false;
    default:
      return true;
  }
}

// An escape sequence the screen does not act on, shown as a screen without
// an ANSI driver shows it: ESC as its picture, the rest as text.
void DrawVisibly(Screen& screen, std::string_view raw, const CellStyle& style) {
  for (char c : raw) screen.Draw(static_cast<unsigned char>(c), style);
}

}  // namespace

void DrawMessage(std::string_view message, const Palette& palette, int columns, RowSink& sink) {
  Screen screen(columns, sink);
  SgrModel model;
  CellStyle style = model.style();
  MessageScanner scanner(message);
  Token token;
  while (scanner.Next(token)) {
    switch (token.kind) {
      case TokenKind::kText:
        for (size_t i = 0; i < token.raw.size(); ++i) {
          unsigned char byte = static_cast<unsigned char>(token.raw[i]);
          if (IsDrawn(byte)) {
            size_t end = i + 1;
            while (end < token.raw.size() && IsDrawn(static_cast<unsigned char>(token.raw[end])))
              ++end;
            screen.DrawRun(token.raw.data() + i, end - i, style);
            i = end - 1;
            continue;
          }
          switch (byte) {
            case '\r':
              screen.CarriageReturn();
              break;
            case '\n':
              screen.LineFeed();
              break;
            case '\b':
              screen.Backspace();
              break;
            case '\t':
              screen.Tab();
              break;
            case '\f':
              screen.NewPage();
              break;
            case '\0':
            case '\a':
              break;
            default:
              screen.Draw(byte, style);
          }
        }
        break;
      case TokenKind::kEscape:
        if (token.is_sgr) {
          model.Apply(token.sgr_params);
          style = model.style();
        } else if (token.is_csi) {
          screen.Control(token, style);
        } else if (token.raw ==
                   "\x1b"
                   "7") {
          screen.SaveCursor();
        } else if (token.raw ==
                   "\x1b"
                   "8") {
          screen.RestoreCursor();
        } else if (!token.raw.starts_with("\x1b[")) {
          DrawVisibly(screen, token.raw, style);
        }
        // A control sequence cut short by the end of the message or a byte
        // that cannot be in it is abandoned, as a terminal abandons it.
        break;
      case TokenKind::kHostColour:
        model.Apply(palette.Params(token.digit));
        style = model.style();
        break;
      case TokenKind::kDroppedCode:
        break;
    }
  }
  screen.Finish();
}

}  // namespace view
