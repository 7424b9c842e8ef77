#include "support/reference_colouriser.h"

namespace reference {
namespace {

// The escape for each colour index; index 15 has none and is never chosen.
constexpr std::string_view kEscapes[24] = {
    "\x1b[0;30m",   "\x1b[0;34m",   "\x1b[0;32m",   "\x1b[0;36m",
    "\x1b[0;31m",   "\x1b[0;35m",   "\x1b[0;33m",   "\x1b[0;1;37m",
    "\x1b[0;37m",   "\x1b[0;1;34m", "\x1b[0;1;32m", "\x1b[0;1;36m",
    "\x1b[0;1;31m", "\x1b[0;1;35m", "\x1b[0;1;33m", "",
    "\x1b[40m",     "\x1b[44m",     "\x1b[42m",     "\x1b[46m",
    "\x1b[41m",     "\x1b[45m",     "\x1b[43m",     "\x1b[47m",
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

Copy ColouriseFrom(std::string_view message, std::string_view line_colour, TranslatorState start) {
  Copy copy;
  copy.state = std::move(start);
  std::string& code = copy.state.code;
  int& index = copy.state.index;
  std::string& out = copy.out;
  out = line_colour;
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
    copy.state.escape.clear();
  }
  copy.consumed = i;
  return copy;
}

std::string Colourise(std::string_view message, std::string_view line_colour) {
  return ColouriseFrom(message, line_colour, {}).out;
}

}  // namespace reference
