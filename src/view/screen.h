// The screen of a caller's PC: what a message leaves on it, cell by cell.
// Every output of huemark-view (terminal, plain text, HTML) is drawn from
// this one model, so they all show the same screen.
//
// The screen is `columns` wide (80 on a caller's PC) and 25 rows high:
// - a character goes into the cell under the cursor, in the colours of the
//   SGR state and host colour codes so far, and the cursor moves right;
//   writing the last column moves it at once to the first column of the
//   next row, so a line of exactly 80 characters followed by CR LF leaves a
//   blank row, as on a DOS screen;
// - CR goes back to the first column (what follows overwrites the row);
//   LF goes to the first column of the next row; a cursor below the last row
//   scrolls the screen up, and the rows that scroll off are final;
// - BS moves one column back, TAB to the next multiple of 8 (never past the
//   last column), without drawing; NUL and BEL draw nothing;
// - form feed and ESC[2J clear the screen: what was shown so far stays in
//   the preview above, and a fresh screen starts below it;
// - the other control bytes are drawn as the pictures a PC screen shows for
//   them (1 a face, 11 the male sign, 127 a house; cp437.h);
// - control sequences ESC '[' ... move the cursor (A B C D E F G H f d, all
//   kept on the screen), erase (J K), save and restore the cursor (s u,
//   and ESC 7, ESC 8), or set colours (m); others draw nothing;
// - every other escape (ESC c, and the starts of OSC, DCS, APC, PM and SOS
//   strings) is drawn as a PC screen without an ANSI driver draws it: ESC as
//   its picture, a left arrow, and what follows as text.
// With `columns` 0 rows never wrap.
#pragma once

#include <span>
#include <string_view>

#include "view/palette.h"
#include "view/sgr_model.h"

namespace view {

inline constexpr int kScreenRows = 25;

struct Cell {
  unsigned char byte = ' ';  // drawn as Cp437Glyph(byte)
  bool written = false;      // false: a blank, never drawn on or erased to black
  CellStyle style;           // as drawn, when written
};

// Receives the screen's rows, top down, each once nothing can change it.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // `cells` ends with the row's last written cell; the cells before it that
  // are not written are blanks in the screen's default colours.
  virtual void Row(std::span<const Cell> cells) = 0;
};

// Draws `message` (host colour codes through `palette`) on a screen
// `columns` wide and hands every row to `sink`: the rows up to the last
// one written on, or to the cursor's row when that is further down.
void DrawMessage(std::string_view message, const Palette& palette, int columns, RowSink& sink);

}  // namespace view
