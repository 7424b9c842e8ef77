// The message as a caller's screen shows it, for this terminal or as plain
// text.
#pragma once

#include <string>
#include <string_view>

#include "view/palette.h"

namespace view {

// The screen `message` leaves (screen.h) drawn for a UTF-8 terminal: row by
// row, each ended by LF, in SGR colours the renderer writes itself; glyphs
// as UTF-8. Nothing of the message reaches the terminal as a control:
// escapes and control bytes act on the screen model, or are drawn as
// pictures. The terminal's line wrap is turned off (ESC[?7l) for the last
// column of a full row and on again after it, so that the LF that follows
// makes one row on any terminal at least `columns` wide. Ends with ESC[0m.
std::string RenderAnsi(std::string_view message, const Palette& palette, int columns = 0);

// The same screen as text alone, for mail or a log: each row the UTF-8 of
// its glyphs, blanks as spaces, ended by LF.
std::string RenderPlain(std::string_view message, int columns = 0);

}  // namespace view
