// The copy loop and the pipe-code translator against a plain statement of
// what the colourised text is, with the reader's buffer boundaries at every
// place and line colours from none to the longest.
//   byte 0: how many bytes a read hands out (0: a whole buffer)
//   byte 1: the line colour: its length (low 3 bits), or 254 bytes when
//           the top bit is set
//   then the line colour's bytes, then the message.
#include <cstdint>
#include <string>

#include "colour/colourise.h"
#include "require.h"
#include "support/memory_system.h"
#include "support/reference_colouriser.h"
#include "support/scoped_system.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  testing_support::MemorySystem system;
  system.piece = data[0] == 0 ? dos::TextReader::kBufferSize : data[0];
  std::string line_colour = "\003";
  size_t at = 2;
  if (data[1] & 0x80) {
    line_colour += std::string(254, 'c');
  } else {
    size_t length = std::min<size_t>(data[1] & 7, size - at);
    line_colour.append(bytes + at, length);
    at += length;
  }
  std::string message(bytes + at, size - at);
  system.files["input.msg"] = message;

  {
    testing_support::ScopedSystem use(&system);
    dos::TextReader in;
    dos::TextWriter out;
    in.Bind("input.msg");
    in.Open();
    out.Bind("Tempmsg.$$$");
    out.Create();
    colour::Translator translator;
    colour::CopyColourised(in, out, dos::ShortString(line_colour), translator);
    out.Close();
    in.Close();
  }
  fuzzing::Require(system.files["Tempmsg.$$$"] == reference::Colourise(message, line_colour),
                   "the colourised text differs from the reference");
  return 0;
}
