#include "tagline/pick_tagline.h"

#include <algorithm>
#include <cstring>

#include "dos/failure_code.h"
#include "dos/io_failure.h"
#include "tagline/random.h"

namespace tagline {
namespace {

bool IsLineBreak(char byte) {
  return byte == '\r' || byte == '\n';
}

// Eight bytes at a time: bit 7 of each byte of the result is set where
// that byte of `word` is neither CR nor LF, every other bit is clear. Each
// byte is tested on its own, with no carry from one to the next.
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kLow7 = 0x7F * kOnes;
constexpr uint64_t kAllText = ~kLow7;

uint64_t TextBytesOf(uint64_t word) {
  auto nonzero = [](uint64_t v) { return ((v & kLow7) + kLow7) | v; };
  return nonzero(word ^ ('\r' * kOnes)) & nonzero(word ^ ('\n' * kOnes)) & kAllText;
}

// False when no byte of `word` is below 14, so neither CR nor LF: the
// quick test that text passes.
bool MayHoldLineBreak(uint64_t word) {
  return ((word - 14 * kOnes) & ~word & kAllText) != 0;
}

uint64_t WordAt(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The index of the last line break in bytes[from, to), or -1.
int64_t LastLineBreak(const char* bytes, size_t from, size_t to) {
  size_t i = to;
  while (i - from >= 8) {
    uint64_t word = WordAt(bytes + i - 8);
    if (MayHoldLineBreak(word) && TextBytesOf(word) != kAllText) break;
    i -= 8;
  }
  while (i > from) {
    --i;
    if (IsLineBreak(bytes[i])) return static_cast<int64_t>(i);
  }
  return -1;
}

// The index of the first byte in bytes[from, to) that is no line break, or
// `to`.
size_t FirstText(const char* bytes, size_t from, size_t to) {
  size_t i = from;
  while (to - i >= 8 && TextBytesOf(WordAt(bytes + i)) == 0) i += 8;
  while (i < to && IsLineBreak(bytes[i])) ++i;
  return i;
}

int64_t AlignDown(int64_t position, size_t length) {
  return position - position % static_cast<int64_t>(length);
}

// The bytes of the file read last: those from `start` up to `end`.
struct Block {
  void Read(dos::ByteFile& file, int64_t from, int64_t to) {
    file.ReadAt(from, bytes, static_cast<size_t>(to - from));
    start = from;
    end = to;
  }
  bool Holds(int64_t position) const { return position >= start && position < end; }

  int64_t start = 0;
  int64_t end = 0;
  char bytes[kBlockSize];
};

}  // namespace

int64_t RandomStart(int64_t size) {
  return size >= 2 ? Random(size - 2) : 0;
}

dos::ShortString PickTaglineAt(dos::ByteFile& file, int64_t start) {
  dos::ShortString text;
  int64_t size = file.Size();
  if (size == 0) return text;  // nothing to read at all
  if (start < 0 || start >= size) dos::IoFailure(dos::kReadPastEnd);
  static Block block;

  // Back to the line break in front of the start's line: the last one at
  // or before the start, or else position 0, which is looked at only by the
  // step forward.
  size_t length = kFirstBlockSize;
  int64_t from = AlignDown(start, length);
  block.Read(file, from, std::min(size, from + static_cast<int64_t>(length)));
  int64_t p = 0;
  int64_t end = start + 1;  // the bytes before it are still to be searched
  for (;;) {
    int64_t lowest = std::max<int64_t>(from, 1);
    if (lowest < end) {
      int64_t found = LastLineBreak(block.bytes, static_cast<size_t>(lowest - from),
                                    static_cast<size_t>(end - from));
      if (found >= 0) {
        p = from + found;
        break;
      }
    }
    if (from <= 1) break;
    end = from;
    length = std::min(2 * length, kBlockSize);
    from = AlignDown(end - 1, length);
    block.Read(file, from, end);
  }

  // Forward over line breaks to the line's first byte, then the line up to
  // its line break, the end of the file or its 255th byte.
  length = kFirstBlockSize;
  bool in_line = false;
  while (p < size) {
    if (!block.Holds(p)) {
      block.Read(file, p, std::min(size, AlignDown(p, length) + static_cast<int64_t>(length)));
      length = std::min(2 * length, kBlockSize);
    }
    size_t at = static_cast<size_t>(p - block.start);
    size_t stop = static_cast<size_t>(block.end - block.start);
    if (!in_line) {
      at = FirstText(block.bytes, at, stop);
      p = block.start + static_cast<int64_t>(at);
      if (at == stop) continue;
      in_line = true;
    }
    while (at < stop && !IsLineBreak(block.bytes[at]) && text.size() < dos::ShortString::kMax)
      text.Append(block.bytes[at++]);
    if (at < stop || text.size() == dos::ShortString::kMax) break;
    p = block.end;
  }
  return text;
}

dos::ShortString FramedTagline(const dos::ShortString& tag_colour, const dos::ShortString& text) {
  return dos::ShortString(kFrameOpening) + tag_colour + text + kFrameClosing;
}

void AppendFramedTagline(dos::TextWriter& out, const std::string& taglines_path,
                         const dos::ShortString& tag_colour) {
  Randomize();
  dos::ByteFile file;
  file.Bind(taglines_path);
  file.Open();
  dos::ShortString text = PickTaglineAt(file, RandomStart(file.Size()));
  out.WriteText(FramedTagline(tag_colour, text));
  out.WriteLine();
  file.Close();
}

}  // namespace tagline
