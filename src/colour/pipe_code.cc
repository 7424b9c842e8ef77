#include "colour/pipe_code.h"

namespace colour {

#define ESC "\x1b"
const EscapeRow EscapeTable[kEscapeTableSize] = {
    {"00", ESC "[0;30m"},   {"01", ESC "[0;34m"},   {"02", ESC "[0;32m"},   {"03", ESC "[0;36m"},
    {"04", ESC "[0;31m"},   {"05", ESC "[0;35m"},   {"06", ESC "[0;33m"},   {"07", ESC "[0;1;37m"},
    {"08", ESC "[0;37m"},   {"09", ESC "[0;1;34m"}, {"10", ESC "[0;1;32m"}, {"11", ESC "[0;1;36m"},
    {"12", ESC "[0;1;31m"}, {"13", ESC "[0;1;35m"}, {"14", ESC "[0;1;33m"}, {"", ""},
    {"16", ESC "[40m"},     {"17", ESC "[44m"},     {"18", ESC "[42m"},     {"19", ESC "[46m"},
    {"20", ESC "[41m"},     {"21", ESC "[45m"},     {"22", ESC "[43m"},     {"23", ESC "[47m"},
};
#undef ESC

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
