// A plain, byte-at-a-time statement of what a colourised message holds, kept
// apart from the program's own code so that tests and fuzz targets can hold
// the two against each other.
#pragma once

#include <string>
#include <string_view>

namespace reference {

// The escape for each colour index; index 15 has none and is never chosen.
inline constexpr std::string_view kEscapes[24] = {
    "\x1b[0;30m",   "\x1b[0;34m",   "\x1b[0;32m",   "\x1b[0;36m",
    "\x1b[0;31m",   "\x1b[0;35m",   "\x1b[0;33m",   "\x1b[0;1;37m",
    "\x1b[0;37m",   "\x1b[0;1;34m", "\x1b[0;1;32m", "\x1b[0;1;36m",
    "\x1b[0;1;31m", "\x1b[0;1;35m", "\x1b[0;1;33m", "",
    "\x1b[40m",     "\x1b[44m",     "\x1b[42m",     "\x1b[46m",
    "\x1b[41m",     "\x1b[45m",     "\x1b[43m",     "\x1b[47m",
};

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The message as the copy loop writes it: `line_colour` (byte 3 and
// settings line 1, already cut) first and after every LF, FF, CR, "[" and
// "]"; each pipe code replaced; everything from the first byte 26 dropped.
// The tagline line is not part of it.
inline std::string Colourise(std::string_view message, std::string_view line_colour) {
  std::string code;  // what the codes so far assembled
  int index = 0;     // the colour selected
  std::string out(line_colour);
  size_t i = 0;
  // Past the end a read gives byte 26 and consumes nothing.
  auto next = [&]() -> char { return i < message.size() ? message[i++] : '\x1a'; };
  while (i < message.size() && message[i] != '\x1a') {
    char c = message[i++];
    if (c != '|') {
      out += c;
      if (c == '\n' || c == '\f' || c == '\r' || c == '[' || c == ']') out += line_colour;
      continue;
    }
    char first = next();
    char second = next();
    if (first == '0' || first == '1' || first == '2') code.assign(1, first);
    if (IsDigit(second) && code.size() < 255) code += second;
    if (code.size() == 2 && IsDigit(code[0]) && IsDigit(code[1])) {
      int value = (code[0] - '0') * 10 + (code[1] - '0');
      if (value <= 23 && value != 15) index = value;
    }
    out += kEscapes[index];
  }
  return out;
}

// The tagline line: the frame around `tag_colour` (byte 3 and settings line
// 2) and the tagline, cut to 255 bytes, then CR LF.
inline std::string FramedTagline(std::string_view tag_colour, std::string_view text) {
  std::string line = "\0033<\0037[";
  line += tag_colour;
  line += text;
  line += "\0037]\0033>";
  if (line.size() > 255) line.resize(255);
  return line + "\r\n";
}

}  // namespace reference
