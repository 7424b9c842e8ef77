// The fast copy scans the reader's buffer a block of kBlock bytes at a time
// for the bytes that may need replacing (byte_class.h), copies the bytes
// between them a whole block at a time, and writes a row of a table of
// replacements, kStep bytes, for each byte it stops at: the byte itself, with
// the line colour after the bytes the line colour follows, or the escape of
// the colour a code selects. What it relies on, all together:
//
// - The writer's overrun room. It writes straight into the writer's buffer
//   (TextWriter::Cursor) with copies of a fixed size, a whole block or a
//   whole row, of which only the first bytes may be kept: the rest is
//   overwritten by the next copy and never reaches the file. It checks the
//   writer's full mark before every block, before every byte after the last
//   whole block of a buffer and at the end, and writes at most kMostPastMark
//   bytes from one check to the next: less than TextWriter::kOverrun.
// - Reading ahead. A block is copied only while 3 * kBlock bytes from its
//   start are buffered: what the copies after a stop read past the block,
//   and a code's two bytes past its end, are buffered bytes. The last bytes
//   of a buffer go one at a time, and a code whose two bytes are not both
//   buffered is read through ReadChar, as the byte-at-a-time copy reads it.
// - The translator's state. While the copy runs, the colour selected and
//   the last two-digit code are kept here (current_, code_), not in the
//   translator. They are handed back to the translator before it is asked
//   about a code the table of code kinds leaves to it, and at the end, so
//   that it ends as the byte-at-a-time copy leaves it.
// - Byte 26. The copy stops in front of it and leaves it unread, as at the
//   physical end.
#include "colour/fast_copy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "colour/byte_class.h"
#include "colour/code_kind.h"

namespace colour {
namespace {

constexpr size_t kStep = 16;

// A block's worth of bytes stopped at, each with the widest row, the copy
// after the last of them and what a code reaches past the block.
constexpr size_t kMostPastMark = kBlock * kStep + 2 * kBlock + kStep;
static_assert(kMostPastMark <= dos::TextWriter::kOverrun,
              "the writer's buffer has room for a block past a full buffer");

// The rows of replacements: one for each byte value, then one for each
// colour's escape.
constexpr unsigned kEscapeRows = 256;
struct Replacements {
  alignas(16) char rows[kEscapeRows + kEscapeTableSize][kStep];
  uint8_t length[kEscapeRows + kEscapeTableSize];
};

constexpr bool EscapesFitAStep() {
  for (const EscapeRow& row : EscapeTable) {
    if (row.escape.size() > kStep) return false;
  }
  return true;
}
static_assert(EscapesFitAStep(), "every escape fits a row");

// Every byte standing for itself, and the escapes; a copy adds its line
// colour to the rows of the bytes the line colour follows.
constexpr Replacements kPlainReplacements = [] {
  Replacements table{};
  for (unsigned c = 0; c < kEscapeRows; ++c) {
    table.rows[c][0] = static_cast<char>(c);
    table.length[c] = 1;
  }
  for (unsigned i = 0; i < kEscapeTableSize; ++i) {
    const std::string_view escape = EscapeTable[i].escape;
    for (size_t j = 0; j < escape.size(); ++j) table.rows[kEscapeRows + i][j] = escape[j];
    table.length[kEscapeRows + i] = static_cast<uint8_t>(escape.size());
  }
  return table;
}();

class FastCopy {
 public:
  FastCopy(dos::TextReader& in, dos::TextWriter& out, const dos::ShortString& line_colour,
           Translator& translator);
  void Run();

 private:
  // Copies what the reader has buffered; false at the physical end and in
  // front of a byte 26.
  bool CopyBuffered();
  // Whole blocks from `q` while a block and what it may read past its end
  // are buffered; returns where it ended, or in front of a byte 26.
  const char* CopyBlocks(const char* q, const char* end);
  // Byte by byte from `q`: returns at `end`, in front of a byte 26 or at a
  // "|" whose code is not wholly buffered.
  const char* CopyTail(const char* q, const char* end);

  // The writer's buffer fills once in many blocks. Marked unlikely, the call
  // is laid out of the way and the block scan's constants stay in registers
  // from one block to the next; as a plain selection GCC loads them afresh
  // for every block, a third more loads in the copy.
  char* MakeRoom(char* o) {
    if (o >= mark_) [[unlikely]]
      return out_.WriteFull(o);
    return o;
  }
  char* PutRow(char* o, unsigned row) {
    std::memcpy(o, replacements_.rows[row], kStep);
    return o + replacements_.length[row];
  }
  char* PutEscape(char* o, unsigned colour) { return PutRow(o, kEscapeRows + colour); }
  // The colour selected after the code of the two bytes at `code`, with
  // `colour` selected before it.
  unsigned TakeCode(const char* code, unsigned colour);
  void AskTranslator(const char* code);
  void HandBack();

  dos::TextReader& in_;
  dos::TextWriter& out_;
  Translator& translator_;
  Replacements replacements_;
  const char* const mark_;  // the writer's FullMark()
  char* o_;                 // the writer's cursor between the parts of the copy
  unsigned current_;        // the colour selected
  uint16_t code_ = 0;       // the bytes of the last two-digit code; 0 for none
  bool stopped_ = false;
};

FastCopy::FastCopy(dos::TextReader& in, dos::TextWriter& out, const dos::ShortString& line_colour,
                   Translator& translator)
    : in_(in),
      out_(out),
      translator_(translator),
      replacements_(kPlainReplacements),
      mark_(out.FullMark()),
      o_(out.Cursor()),
      current_(static_cast<unsigned>(translator.ColourIndex)) {
  for (unsigned char c : {'\n', '\f', '\r', '[', ']'}) {
    std::memcpy(replacements_.rows[c] + 1, line_colour.data(), line_colour.size());
    replacements_.length[c] = static_cast<uint8_t>(1 + line_colour.size());
  }
}

void FastCopy::Run() {
  while (CopyBuffered()) {
  }
  o_ = MakeRoom(o_);
  out_.SetCursor(o_);
  HandBack();
}

bool FastCopy::CopyBuffered() {
  const std::string_view buffered = in_.Buffered();
  if (buffered.empty()) return false;  // the physical end
  const char* const start = buffered.data();
  const char* const end = start + buffered.size();
  const char* q = CopyBlocks(start, end);
  if (!stopped_) q = CopyTail(q, end);
  if (stopped_ || q == end) {
    in_.Skip(static_cast<size_t>(q - start));
    return !stopped_;
  }
  // A "|" at the end of the buffer: its code's bytes come from the next fill,
  // or are byte 26 at the physical end.
  in_.Skip(static_cast<size_t>(q + 1 - start));
  const char code[2] = {in_.ReadChar(), in_.ReadChar()};
  current_ = TakeCode(code, current_);
  o_ = PutEscape(o_, current_);
  return true;
}

// A block's bytes are copied out at once, and again from after each byte
// stopped at, so the bytes in between need no length. The colour selected
// is kept in a local here, and in current_ when it returns.
const char* FastCopy::CopyBlocks(const char* q, const char* end) {
  char* o = o_;
  unsigned colour = current_;
  while (static_cast<size_t>(end - q) >= 3 * kBlock) {
    o = MakeRoom(o);
    const char* const block = q;
    uint64_t mask = CandidateMask(block);
    std::memcpy(o, q, kBlock);
    while (mask != 0) {
      const unsigned i = static_cast<unsigned>(__builtin_ctzll(mask));
      o += (block + i) - q;
      q = block + i;
      const unsigned c = static_cast<unsigned char>(*q);
      if (c == static_cast<unsigned char>(dos::kEndOfText)) {
        stopped_ = true;
        o_ = o;
        current_ = colour;
        return q;
      }
      if (c != '|') {
        o = PutRow(o, c);
        q += 1;
        mask &= mask - 1;
      } else {
        colour = TakeCode(q + 1, colour);
        o = PutEscape(o, colour);
        q += 3;
        // Clears this byte's bit and the code's two bytes' (the bits below
        // are clear already).
        mask &= ~uint64_t{7} << i;
      }
      std::memcpy(o, q, kBlock);
    }
    // The rest of the block went out with the last copy; a code may have
    // reached past it.
    const ptrdiff_t rest = std::max<ptrdiff_t>((block + kBlock) - q, 0);
    o += rest;
    q += rest;
  }
  o_ = o;
  current_ = colour;
  return q;
}

const char* FastCopy::CopyTail(const char* q, const char* end) {
  char* o = o_;
  for (; q < end; ++q) {
    o = MakeRoom(o);
    const char c = *q;
    if (!IsSpecial(c)) {
      *o++ = c;
    } else if (c == dos::kEndOfText) {
      stopped_ = true;
      break;
    } else if (c != '|') {
      o = PutRow(o, static_cast<unsigned char>(c));
    } else if (end - q >= 3) {
      current_ = TakeCode(q + 1, current_);
      o = PutEscape(o, current_);
      q += 2;
    } else {
      break;
    }
  }
  o_ = o;
  return q;
}

inline unsigned FastCopy::TakeCode(const char* code, unsigned colour) {
  const unsigned kind = CodeKind(code[0], code[1]);
  if (kind == kOtherCode) [[unlikely]] {
    current_ = colour;
    AskTranslator(code);
    return current_;
  }
  std::memcpy(&code_, code, 2);
  return kind >= kColour ? kind - kColour : colour;
}

void FastCopy::AskTranslator(const char* code) {
  HandBack();
  translator_.ParsePipeCode(code[0], code[1]);
  current_ = static_cast<unsigned>(translator_.ColourIndex);
}

void FastCopy::HandBack() {
  if (code_ != 0) {
    char assembled[2];
    std::memcpy(assembled, &code_, 2);
    translator_.CodeText.Assign(std::string_view(assembled, 2));
    code_ = 0;
  }
  translator_.ColourIndex = static_cast<int16_t>(current_);
}

}  // namespace

bool FastCopyTakes(const dos::ShortString& line_colour, const Translator& translator) {
  return line_colour.size() < kStep && translator.ColourIndex >= 0 &&
         translator.ColourIndex < kEscapeTableSize && translator.EscapeText.empty();
}

void CopyFast(dos::TextReader& in, dos::TextWriter& out, const dos::ShortString& line_colour,
              Translator& translator) {
  FastCopy(in, out, line_colour, translator).Run();
}

}  // namespace colour
