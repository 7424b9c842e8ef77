// The message as a caller's ANSI terminal receives it: host colour codes
// become the palette's SGR escapes, and the rest is made fit for a UTF-8
// terminal.
#pragma once

#include <string>
#include <string_view>

#include "view/palette.h"

namespace view {

// - escape sequences pass through unchanged;
// - byte 3 + digit D becomes ESC '[' palette[D] 'm'; byte 3 + anything else
//   is dropped with that byte;
// - line ends (CR LF) become LF;
// - bytes >= 128 become the UTF-8 of their CP437 character;
// - NUL is dropped; other bytes, controls included, pass through.
// - with `columns` above 0, an LF goes in front of a character that would
//   go past that column, as a terminal of that width wraps (wrap.h).
// The result ends with ESC "[0m", then LF if the message did not end a line.
std::string RenderAnsi(std::string_view message, const Palette& palette, int columns = 0);

// The text alone, for mail or a log: escapes and host colour codes are left
// out, line ends become LF, bytes >= 128 the UTF-8 of their CP437
// character, and controls other than tab and LF go; lines wrap at
// `columns` as above. Ends with LF if the message did not end a line.
std::string RenderPlain(std::string_view message, int columns = 0);

}  // namespace view
