#include "colour/colourise.h"

#include <cstddef>
#include <string_view>

#include "colour/byte_class.h"
#include "colour/fast_copy.h"

namespace colour {
namespace {

// A byte at a time through the translator: for line colours too long for
// the fast copy, and for a translator in a state it does not take.
void CopyPlain(dos::TextReader& in, dos::TextWriter& out, const dos::ShortString& line_colour,
               Translator& translator) {
  for (;;) {
    std::string_view chunk = in.Buffered();
    if (chunk.empty()) break;
    size_t run = 0;
    while (run < chunk.size() && !IsSpecial(chunk[run])) ++run;
    if (run > 0) {
      out.Put(chunk.data(), run);
      in.Skip(run);
      continue;
    }
    if (in.AtEnd()) break;  // a byte 26
    char byte = in.ReadChar();
    if (byte == '|') {
      char first = in.ReadChar();
      char second = in.ReadChar();
      translator.ParsePipeCode(first, second);
      translator.EscapeForColour();
      out.Put(translator.EscapeText.data(), translator.EscapeText.size());
      translator.EscapeText.Clear();
    } else {
      out.Put(&byte, 1);
      out.Put(line_colour.data(), line_colour.size());
    }
  }
}

}  // namespace

void CopyColourised(dos::TextReader& in, dos::TextWriter& out, const dos::ShortString& line_colour,
                    Translator& translator) {
  out.Put(line_colour.data(), line_colour.size());
  if (FastCopyTakes(line_colour, translator)) {
    CopyFast(in, out, line_colour, translator);
  } else {
    CopyPlain(in, out, line_colour, translator);
  }
}

}  // namespace colour
