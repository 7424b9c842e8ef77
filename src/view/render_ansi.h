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
// The result ends with ESC "[0m", then LF if the message did not end a line.
std::string RenderAnsi(std::string_view message, const Palette& palette);

}  // namespace view
