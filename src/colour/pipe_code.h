// Pipe codes to ANSI colour escapes. A caller writes "|" and two characters;
// the translator keeps what it assembled from earlier codes for the whole
// run, so an unrecognised code repeats the colour currently selected.
#pragma once

#include <cstdint>
#include <string_view>

#include "dos/short_string.h"

namespace colour {

constexpr int kEscapeTableSize = 24;

struct EscapeRow {
  std::string_view code_text;  // empty for the one index that has no row
  std::string_view escape;
};

// Index 15 has no row and is never selected.
inline constexpr EscapeRow EscapeTable[kEscapeTableSize] = {
    {"00", "\x1b[0;30m"},   {"01", "\x1b[0;34m"},   {"02", "\x1b[0;32m"},   {"03", "\x1b[0;36m"},
    {"04", "\x1b[0;31m"},   {"05", "\x1b[0;35m"},   {"06", "\x1b[0;33m"},   {"07", "\x1b[0;1;37m"},
    {"08", "\x1b[0;37m"},   {"09", "\x1b[0;1;34m"}, {"10", "\x1b[0;1;32m"}, {"11", "\x1b[0;1;36m"},
    {"12", "\x1b[0;1;31m"}, {"13", "\x1b[0;1;35m"}, {"14", "\x1b[0;1;33m"}, {"", ""},
    {"16", "\x1b[40m"},     {"17", "\x1b[44m"},     {"18", "\x1b[42m"},     {"19", "\x1b[46m"},
    {"20", "\x1b[41m"},     {"21", "\x1b[45m"},     {"22", "\x1b[43m"},     {"23", "\x1b[47m"},
};

struct Translator {
  dos::ShortString CodeText;
  int16_t ColourIndex = 0;
  dos::ShortString EscapeText;

  // The two bytes that followed a "|".
  void ParsePipeCode(char first, char second);
  // EscapeText := the escape of ColourIndex.
  void EscapeForColour();
};

}  // namespace colour
