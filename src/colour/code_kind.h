// What a pipe code does, known from its two bytes alone, for the fast copy:
// worked out at compile time from the escape table.
#pragma once

#include <array>
#include <cstdint>

#include "colour/pipe_code.h"

namespace colour {

// A code whose effect depends on what the translator holds: it is asked.
inline constexpr unsigned kOtherCode = 0;
// "0", "1" or "2" and a digit that selects nothing: the colour stays.
inline constexpr unsigned kNoColour = 1;
// kColour + i: the code selects colour i.
inline constexpr unsigned kColour = 2;

// The two bytes after a "|" as one number, the first lowest, less that of
// "00": the codes "00" to "29" are the offsets below kTwoDigitOffsets, and
// every pair of bytes has an offset of its own.
constexpr unsigned PairOffset(char first, char second) {
  const unsigned pair = static_cast<unsigned char>(first) |
                        static_cast<unsigned>(static_cast<unsigned char>(second)) << 8;
  return pair - ('0' | '0' << 8);  // wraps to far past the codes below "00"
}
inline constexpr unsigned kTwoDigitOffsets = PairOffset('2', '9') + 1;

// The kind of the code of each offset below kTwoDigitOffsets.
inline constexpr std::array<uint8_t, kTwoDigitOffsets> kCodeKinds = [] {
  std::array<uint8_t, kTwoDigitOffsets> kinds{};  // kOtherCode
  for (char first : {'0', '1', '2'}) {
    for (char second = '0'; second <= '9'; ++second) {
      const char text[2] = {first, second};
      uint8_t kind = kNoColour;
      for (unsigned i = 0; i < kEscapeTableSize; ++i) {
        if (EscapeTable[i].code_text == std::string_view(text, 2))
          kind = static_cast<uint8_t>(kColour + i);
      }
      kinds[PairOffset(first, second)] = kind;
    }
  }
  return kinds;
}();

// The kind of the code of `first` and `second`, the two bytes after a "|".
// A branch, not a selection, so that the copy need not wait for the test
// before it looks the kind up.
constexpr unsigned CodeKind(char first, char second) {
  const unsigned offset = PairOffset(first, second);
  if (offset >= kTwoDigitOffsets) [[unlikely]]
    return kOtherCode;
  return kCodeKinds[offset];
}

}  // namespace colour
