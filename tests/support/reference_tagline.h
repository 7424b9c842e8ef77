// The tagline a start position picks and the line a run appends for it,
// stated plainly for tests to expect.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace reference {

// The tagline picked from a file holding `file` when the jump lands on
// `start` (below the file's size), one byte at a time as the walk is
// described: back from the start to a CR or LF, never reading position 0
// unless the walk starts there; forward over CR and LF; then the line up to
// its line break or the end of the file, of which the first 255 bytes stay.
inline std::string PickedTagline(std::string_view file, size_t start) {
  auto is_break = [&](size_t i) { return file[i] == '\r' || file[i] == '\n'; };
  std::string text;
  if (file.empty()) return text;
  size_t p = start;
  for (;;) {
    if (is_break(p) || p == 0) break;
    if (--p == 0) break;
  }
  while (p < file.size() && is_break(p)) ++p;
  for (; p < file.size() && !is_break(p); ++p)
    if (text.size() < 255) text += file[p];
  return text;
}

// The frame around `tag_colour` (byte 3 and settings line 2) and the
// tagline, cut to 255 bytes, then CR LF.
inline std::string FramedTagline(std::string_view tag_colour, std::string_view text) {
  std::string line = "\0033<\0037[";
  line += tag_colour;
  line += text;
  line += "\0037]\0033>";
  if (line.size() > 255) line.resize(255);
  return line + "\r\n";
}

}  // namespace reference
