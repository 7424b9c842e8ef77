// Code page 437, the character set of the board's message files. Bytes below
// 128 are ASCII; bytes from 128 up are the accented letters, box drawing and
// block characters of the PC's text mode, which we show as their Unicode
// equivalents.
#pragma once

#include <string>
#include <string_view>

namespace view {

// The Unicode code point of a byte. Bytes below 128 map to themselves.
char32_t Cp437ToUnicode(unsigned char byte);

// The character a PC's text screen draws for a byte put in a cell: as
// Cp437ToUnicode, but the control bytes 1-31 and 127 are the pictures the
// screen shows for them (1 a smiling face, 11 the male sign, 127 a house)
// and 0 is a blank.
char32_t Cp437Glyph(unsigned char byte);

// The UTF-8 of Cp437Glyph(byte), from a table.
std::string_view Cp437GlyphUtf8(unsigned char byte);

// Appends the UTF-8 encoding of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t code_point);

// Appends the UTF-8 encoding of the byte's CP437 character.
inline void AppendCp437AsUtf8(std::string& out, unsigned char byte) {
  AppendUtf8(out, Cp437ToUnicode(byte));
}

}  // namespace view
