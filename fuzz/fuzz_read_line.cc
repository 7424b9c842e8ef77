// TextReader's ReadLine, ReadChar and AtEnd against a plain model of a DOS
// text, with the reader's buffer boundaries at every place.
//   byte 0: how many bytes a read hands out (0: a whole buffer)
//   byte 1: which calls to make, two bits per call, used in turn
//   then the text.
#include <cstdint>
#include <string>

#include "dos/text_reader.h"
#include "require.h"
#include "support/memory_system.h"
#include "support/scoped_system.h"

namespace {

// A DOS text read from a string.
struct Model {
  std::string text;
  size_t pos = 0;

  bool AtEnd() const { return pos == text.size() || text[pos] == '\x1a'; }
  char ReadChar() { return pos == text.size() ? '\x1a' : text[pos++]; }
  // The bytes before the first CR or byte 26, at most 255 of them; past a
  // CR and one LF right after it, but never past a byte 26.
  std::string ReadLine() {
    size_t end = text.find_first_of(std::string("\r\x1a", 2), pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, std::min<size_t>(end - pos, 255));
    pos = end;
    if (pos < text.size() && text[pos] == '\r') {
      ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    return line;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  testing_support::MemorySystem system;
  system.piece = data[0] == 0 ? dos::TextReader::kBufferSize : data[0];
  const uint8_t calls = data[1];
  Model model;
  model.text.assign(reinterpret_cast<const char*>(data) + 2, size - 2);
  system.files["settings.txt"] = model.text;

  testing_support::ScopedSystem use(&system);
  dos::TextReader reader;
  reader.Bind("settings.txt");
  reader.Open();
  // Enough calls to reach the end, and a few more past it.
  for (size_t i = 0; i < model.text.size() + 4; ++i) {
    switch ((calls >> (2 * (i % 4))) & 3) {
      case 0:
      case 1:
        fuzzing::Require(reader.ReadLine().view() == model.ReadLine(), "ReadLine");
        break;
      case 2:
        fuzzing::Require(reader.ReadChar() == model.ReadChar(), "ReadChar");
        break;
      case 3:
        fuzzing::Require(reader.AtEnd() == model.AtEnd(), "AtEnd");
        break;
    }
  }
  reader.Close();
  return 0;
}
