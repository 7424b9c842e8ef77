// A plain, byte-at-a-time statement of what a colourised message holds, kept
// apart from the program's own code so that tests, fuzz targets and
// benchmarks can hold the two against each other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace reference {

// What the translator holds from one pipe code to the next.
struct TranslatorState {
  std::string code;    // what the codes so far assembled
  int index = 0;       // the colour selected
  std::string escape;  // an escape made and not yet written; a code's
                       // escape is written at once and leaves none
};

struct Copy {
  std::string out;        // what the copy wrote
  size_t consumed = 0;    // how many bytes of the message it took
  TranslatorState state;  // the translator afterwards
};

// The message as the copy loop writes it: `line_colour` (byte 3 and
// settings line 1, already cut) first and after every LF, FF, CR, "[" and
// "]"; each pipe code replaced by the escape of the colour it selects;
// nothing from the first byte 26 on that is not part of a code, which is
// left unread. The tagline line is not part of it.
Copy ColouriseFrom(std::string_view message, std::string_view line_colour, TranslatorState start);

// The output alone, from a fresh translator.
std::string Colourise(std::string_view message, std::string_view line_colour);

}  // namespace reference
