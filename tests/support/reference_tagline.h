// The tagline line as a run appends it, stated plainly for tests to expect.
#pragma once

#include <string>
#include <string_view>

namespace reference {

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
