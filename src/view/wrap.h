// Where a caller's terminal wraps a line: a character that would go past
// the last column goes to the start of the next line instead. Cursor
// movement is followed as a terminal follows it: LF and CR go back to the
// first column, a tab to the next multiple of 8 (never past the last
// column), a backspace one back; escapes and other controls move nothing.
#pragma once

namespace view {

class Wrap {
 public:
  // 0 columns: lines never wrap.
  explicit Wrap(int columns) : columns_(columns) {}

  // For a byte of the message as shown (CP437 for bytes from 128): true
  // when a line break must be shown in front of it.
  bool BreakBefore(unsigned char byte) {
    if (byte == '\n' || byte == '\r') {
      column_ = 0;
      return false;
    }
    if (byte == '\t') {
      int next = (column_ / 8 + 1) * 8;
      column_ = columns_ > 0 && next >= columns_ ? columns_ - 1 : next;
      return false;
    }
    if (byte == '\b') {
      if (column_ > 0) --column_;
      return false;
    }
    if (byte < 0x20 || byte == 0x7F) return false;
    bool wrap = columns_ > 0 && column_ >= columns_;
    if (wrap) column_ = 0;
    ++column_;
    return wrap;
  }

 private:
  int columns_;
  int column_ = 0;
};

}  // namespace view
