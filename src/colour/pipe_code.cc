#include "colour/pipe_code.h"

namespace colour {

void Translator::ParsePipeCode(char first, char second) {
  if (first == '0' || first == '1' || first == '2') CodeText.Assign(std::string_view(&first, 1));
  if (second >= '0' && second <= '9') CodeText.Append(second);
  for (int i = 0; i < kEscapeTableSize; ++i) {
    const std::string_view code = EscapeTable[i].code_text;
    if (!code.empty() && CodeText.view() == code) {
      ColourIndex = static_cast<int16_t>(i);
      return;
    }
  }
}

void Translator::EscapeForColour() {
  EscapeText.Assign(EscapeTable[ColourIndex].escape);
}

}  // namespace colour
