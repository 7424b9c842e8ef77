#include "colour/colourise.h"

#include <array>

#include "run/run_state.h"

namespace colour {
namespace {

// Bytes that break a run of plain text: the pipe, the bytes the line colour
// follows, and the end-of-text mark.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'|', '\n', '\f', '\r', '[', ']', '\x1a'}) table[c] = true;
  return table;
}();

bool IsSpecial(char c) { return kSpecial[static_cast<unsigned char>(c)]; }

}  // namespace

void CopyColourised(dos::TextReader& in, dos::TextWriter& out, const dos::ShortString& line_colour,
                    Translator& translator) {
  out.Put(line_colour.data(), line_colour.size());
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

void ColouriseMessage() {
  static Translator translator;
  CopyColourised(run::Run.MessageFile, run::Run.TempFile, run::Run.LineColour, translator);
}

}  // namespace colour
