// The tagline picker over any file and every start position, against a
// plain statement of which line a start selects: the line the start lies
// in, or the next line that is not blank when it lies on line breaks; at
// most 255 bytes of it.
//   byte 0: when its top four bits are all set, the file is stretched
//           (every byte repeated) so that the picker's reads cross the
//           edges of its blocks; otherwise the input is the file as it is.
#include <cstdint>
#include <string>

#include "dos/byte_file.h"
#include "require.h"
#include "support/memory_system.h"
#include "support/scoped_system.h"
#include "tagline/pick_tagline.h"
#include "tagline/random.h"

namespace {

bool IsBreak(char c) {
  return c == '\r' || c == '\n';
}

std::string Pick(const std::string& file, size_t start) {
  if (file.empty()) return "";
  size_t p = start;
  if (!IsBreak(file[p]))
    while (p > 0 && !IsBreak(file[p - 1])) --p;
  while (p < file.size() && IsBreak(file[p])) ++p;
  std::string line;
  for (; p < file.size() && !IsBreak(file[p]); ++p)
    if (line.size() < 255) line += file[p];
  return line;
}

void CheckStart(dos::ByteFile& file, const std::string& bytes, size_t start) {
  fuzzing::Require(
      tagline::PickTaglineAt(file, static_cast<int64_t>(start)).view() == Pick(bytes, start),
      "PickTaglineAt");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  bool stretch = size >= 2 && size <= 512 && (data[0] & 0xF0) == 0xF0;
  size_t repeat = stretch ? 16 + data[1] % 64 : 1;
  if (stretch) {
    std::string stretched;
    for (char c : bytes) stretched.append(repeat, c);
    bytes = stretched;
  }
  testing_support::MemorySystem system;
  system.files["Taglines.Txt"] = bytes;
  testing_support::ScopedSystem use(&system);
  static dos::ByteFile file;
  file.Bind("Taglines.Txt");
  file.Open();
  fuzzing::Require(file.Size() == static_cast<int64_t>(bytes.size()), "Size");
  if (bytes.empty()) {
    CheckStart(file, bytes, 0);
  } else if (!stretch) {
    for (size_t start = 0; start < bytes.size(); ++start) CheckStart(file, bytes, start);
  } else {
    // One start in each stretched byte, spread by the input.
    for (size_t i = 0; i < size; ++i) CheckStart(file, bytes, i * repeat + data[i] % repeat);
  }
  file.Close();

  // A random start never lies on the last two bytes.
  tagline::SeedRandom(size);
  int64_t start = tagline::RandomStart(static_cast<int64_t>(bytes.size()));
  fuzzing::Require(
      start >= 0 &&
          (bytes.size() <= 2 ? start == 0 : start < static_cast<int64_t>(bytes.size()) - 2),
      "RandomStart");
  return 0;
}
