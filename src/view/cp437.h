// Code page 437, the character set of the board's message files. Bytes below
// 128 are ASCII; bytes from 128 up are the accented letters, box drawing and
// block characters of the PC's text mode, which we show as their Unicode
// equivalents.
#pragma once

#include <string>

namespace view {

// The Unicode code point of a byte. Bytes below 128 map to themselves.
char32_t Cp437ToUnicode(unsigned char byte);

// Appends the UTF-8 encoding of a code point (at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t code_point);

// Appends the UTF-8 encoding of the byte's CP437 character.
inline void AppendCp437AsUtf8(std::string& out, unsigned char byte) {
  AppendUtf8(out, Cp437ToUnicode(byte));
}

}  // namespace view
