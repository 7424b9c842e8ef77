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
extern const EscapeRow EscapeTable[kEscapeTableSize];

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
