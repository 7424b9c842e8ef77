// The message as a self-contained HTML page: what a caller's 16-colour
// terminal would show, with each run of equally coloured text in a span.
#pragma once

#include <string>
#include <string_view>

#include "view/palette.h"

namespace view {

// Appends `text` with & < > " replaced by their character references.
void AppendHtmlEscaped(std::string& out, std::string_view text);

// Just the spans, for embedding in a <pre>: the screen `message` leaves
// (screen.h), row by row, each ended by LF, in one span per run of cells of
// the same colours; glyphs as UTF-8, blanks as spaces.
std::string RenderHtmlBody(std::string_view message, const Palette& palette, int columns = 0);

// A whole HTML5 page (UTF-8, inline CSS only) holding RenderHtmlBody in a
// <pre> on a black background. `title` is plain text.
std::string RenderHtmlPage(std::string_view message, const Palette& palette, std::string_view title,
                           int columns = 0);

}  // namespace view
