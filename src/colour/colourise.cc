#include "colour/colourise.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace colour {
namespace {

// Bytes that break a run of plain text: the pipe, the bytes the line colour
// follows, and the end-of-text mark.
constexpr std::array<bool, 256> kSpecial = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'|', '\n', '\f', '\r', '[', ']', '\x1a'}) table[c] = true;
  return table;
}();

bool IsSpecial(char c) {
  return kSpecial[static_cast<unsigned char>(c)];
}

// The fast copy works on blocks of kBlock bytes and writes whole blocks and
// whole steps of kStep bytes: what it writes past the end of what it keeps
// is overwritten by its next write, so none of it ever reaches the file.
constexpr size_t kBlock = 64;
constexpr size_t kStep = 16;

// One bit for each byte of the block at `p` that may be special, the first
// byte lowest. Every special byte has its bit; so may a few others, which
// the copy passes on unchanged: with SSE2 the other control bytes, "\", "{"
// and "}", a test of two ranges being cheaper than one of seven bytes.
inline uint64_t CandidateMask(const char* p) {
#if defined(__SSE2__)
  auto part = [](const char* h) -> uint64_t {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h));
    // Below 0x20: compared as signed bytes after flipping the top bit.
    const __m128i control =
        _mm_cmpgt_epi8(_mm_set1_epi8(-96), _mm_xor_si128(v, _mm_set1_epi8(-128)));
    // "[", "\", "]" and "{", "|", "}" are 0x7B to 0x7D once 0x20 is set;
    // adding 5 moves them to the lowest three signed bytes.
    const __m128i moved = _mm_add_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(5));
    const __m128i bracket = _mm_cmpgt_epi8(_mm_set1_epi8(-125), moved);
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(control, bracket)));
  };
  return part(p) | part(p + 16) << 16 | part(p + 32) << 32 | part(p + 48) << 48;
#else
  uint64_t mask = 0;
  for (unsigned i = 0; i < kBlock; ++i) mask |= uint64_t{IsSpecial(p[i])} << i;
  return mask;
#endif
}

// The two bytes after a "|" as one number, the first lowest.
inline unsigned Pair(char first, char second) {
  return static_cast<unsigned char>(first) |
         static_cast<unsigned>(static_cast<unsigned char>(second)) << 8;
}

// What the fast copy needs of the translator, worked out once from the
// translator itself.
struct Tables {
  bool unusable;  // something the tables cannot stand for
  // For every pair of bytes after a "|": kOtherCode when the translator is
  // to be asked; kNoColour for a code of 0, 1 or 2 and a digit that selects
  // nothing; kColour + the colour for one that selects it. Such a code
  // leaves just its two bytes assembled in the translator.
  uint8_t pair_class[1 << 16];
  // Each colour's escape, in a step of its own.
  char escapes[kEscapeTableSize][kStep];
  uint8_t escape_length[kEscapeTableSize];
};
constexpr uint8_t kOtherCode = 0;
constexpr uint8_t kNoColour = 1;
constexpr uint8_t kColour = 2;

// Zero, as kOtherCode is, until made; only the entries of two-digit codes
// are ever written, so the rest of the pair table costs nothing.
Tables tables;

void MakeTables() {
  for (int i = 0; i < kEscapeTableSize; ++i) {
    const std::string_view escape = EscapeTable[i].escape;
    if (escape.size() > kStep) {
      tables.unusable = true;
      continue;
    }
    std::memcpy(tables.escapes[i], escape.data(), escape.size());
    tables.escape_length[i] = static_cast<uint8_t>(escape.size());
  }
  for (char first : {'0', '1', '2'}) {
    for (char second = '0'; second <= '9'; ++second) {
      Translator scratch;
      scratch.ColourIndex = -1;
      scratch.ParsePipeCode(first, second);
      const char assembled[2] = {first, second};
      // A code that leaves more than its two bytes assembled stays
      // kOtherCode: the translator is asked about it each time.
      if (scratch.CodeText.view() != std::string_view(assembled, 2) || scratch.ColourIndex < -1 ||
          scratch.ColourIndex >= kEscapeTableSize)
        continue;
      tables.pair_class[Pair(first, second)] =
          scratch.ColourIndex < 0 ? kNoColour : static_cast<uint8_t>(kColour + scratch.ColourIndex);
    }
  }
}

const Tables& FastTables() {
  static const bool made = (MakeTables(), true);
  (void)made;
  return tables;
}

// A byte at a time through the translator: for line colours too long for a
// step, and for a translator in a state the tables do not cover.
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

// The copy a block at a time, writing straight into the writer's buffer.
// A byte the block scan stops at is replaced with a row of one table: by
// the byte itself for the bytes the line colour follows (and the bytes
// passed on unchanged), by the colour selected for a code.
void CopyFast(dos::TextReader& in, dos::TextWriter& out, const dos::ShortString& line_colour,
              Translator& translator, const Tables& tables) {
  constexpr unsigned kEscapeRows = 256;
  alignas(16) char rows[kEscapeRows + kEscapeTableSize][kStep];
  uint8_t row_length[kEscapeRows + kEscapeTableSize];
  for (unsigned c = 0; c < kEscapeRows; ++c) {
    std::memset(rows[c], 0, kStep);
    rows[c][0] = static_cast<char>(c);
    row_length[c] = 1;
  }
  for (unsigned char c : {'\n', '\f', '\r', '[', ']'}) {
    std::memcpy(rows[c] + 1, line_colour.data(), line_colour.size());
    row_length[c] = static_cast<uint8_t>(1 + line_colour.size());
  }
  for (int i = 0; i < kEscapeTableSize; ++i) {
    std::memcpy(rows[kEscapeRows + i], tables.escapes[i], kStep);
    row_length[kEscapeRows + i] = tables.escape_length[i];
  }

  // The translator's state while the copy runs: the colour selected, and
  // the last two-digit code, which the translator would hold assembled;
  // inside a buffer, just where that code is.
  unsigned current = static_cast<unsigned>(translator.ColourIndex);
  unsigned code = 0;  // Pair() of the code; 0 for none
  const char* code_at = nullptr;
  auto keep_code = [&] {
    if (code_at) code = Pair(code_at[1], code_at[2]);
    code_at = nullptr;
  };
  auto hand_back = [&] {
    keep_code();
    if (code != 0) {
      const char assembled[2] = {static_cast<char>(code), static_cast<char>(code >> 8)};
      translator.CodeText.Assign(std::string_view(assembled, 2));
      code = 0;
    }
    translator.ColourIndex = static_cast<int16_t>(current);
  };
  // A code the tables leave to the translator.
  auto ask_translator = [&](char first, char second) {
    hand_back();
    translator.ParsePipeCode(first, second);
    current = static_cast<unsigned>(translator.ColourIndex);
  };
  // One code, outside the block loop.
  auto put_code = [&](char* o, char first, char second) {
    const unsigned kind = tables.pair_class[Pair(first, second)];
    if (kind == kOtherCode) {
      ask_translator(first, second);
    } else {
      if (kind >= kColour) current = kind - kColour;
      code = Pair(first, second);
      code_at = nullptr;
    }
    std::memcpy(o, rows[kEscapeRows + current], kStep);
    return o + row_length[kEscapeRows + current];
  };

  char* o = out.Cursor();
  const char* const mark = out.FullMark();
  const char* q = nullptr;
  std::string_view chunk;

  for (;;) {
    chunk = in.Buffered();
    if (chunk.empty()) break;
    q = chunk.data();
    const char* const end = q + chunk.size();

    // Whole blocks while a block and the bytes a code and the copies may
    // reach past it are buffered. A block starts at the cursor; its bytes
    // are copied out at once, and again from after each byte stopped at.
    while (static_cast<size_t>(end - q) >= 3 * kBlock) {
      if (o >= mark) o = out.WriteFull(o);
      const char* const block = q;
      uint64_t mask = CandidateMask(block);
      std::memcpy(o, q, kBlock);
      while (mask != 0) {
        const unsigned i = static_cast<unsigned>(__builtin_ctzll(mask));
        o += (block + i) - q;
        q = block + i;
        const unsigned c = static_cast<unsigned char>(*q);
        if (c == static_cast<unsigned char>(dos::kEndOfText)) goto stop;
        if (c == '|') {
          const unsigned kind = tables.pair_class[Pair(q[1], q[2])];
          if (kind == kOtherCode) [[unlikely]] {
            ask_translator(q[1], q[2]);
          } else {
            if (kind >= kColour) current = kind - kColour;
            code_at = q;
          }
          std::memcpy(o, rows[kEscapeRows + current], kStep);
          o += row_length[kEscapeRows + current];
          q += 3;
          std::memcpy(o, q, kBlock);
          // Clear this byte's bit and the code's two bytes after it.
          mask &= ~(uint64_t{7} << i);
        } else {
          std::memcpy(o, rows[c], kStep);
          o += row_length[c];
          q += 1;
          std::memcpy(o, q, kBlock);
          mask &= mask - 1;
        }
      }
      // The rest of the block went out with the last copy.
      ptrdiff_t rest = (block + kBlock) - q;
      rest = rest > 0 ? rest : 0;
      o += rest;
      q += rest;
    }
    keep_code();  // before the buffer is refilled

    // The last bytes of the buffer, one at a time.
    bool refilled = false;
    while (q < end) {
      if (o >= mark) o = out.WriteFull(o);
      const unsigned c = static_cast<unsigned char>(*q);
      if (!IsSpecial(static_cast<char>(c))) {
        *o++ = static_cast<char>(c);
        ++q;
      } else if (c == '|') {
        if (end - q >= 3) {
          o = put_code(o, q[1], q[2]);
          q += 3;
          continue;
        }
        // Read the code's bytes as the reader gives them: from the next
        // fill, or byte 26 at the physical end.
        in.Skip(static_cast<size_t>(q + 1 - chunk.data()));
        const char first = in.ReadChar();
        const char second = in.ReadChar();
        o = put_code(o, first, second);
        refilled = true;
        break;
      } else if (c == static_cast<unsigned char>(dos::kEndOfText)) {
        goto stop;
      } else {
        std::memcpy(o, rows[c], kStep);
        o += row_length[c];
        ++q;
      }
    }
    if (!refilled) in.Skip(chunk.size());
  }
  q = chunk.data();  // nothing buffered: the physical end

stop:
  // In front of a byte 26, or at the physical end.
  in.Skip(static_cast<size_t>(q - chunk.data()));
  if (o >= mark) o = out.WriteFull(o);
  out.SetCursor(o);
  hand_back();
}

// A block's worth of bytes stopped at, each with the widest replacement,
// the copy after the last of them and what a code reaches past the block.
static_assert(dos::TextWriter::kOverrun >= kBlock * kStep + 2 * kBlock + kStep,
              "the writer's buffer has room for a block past a full buffer");

}  // namespace

void CopyColourised(dos::TextReader& in, dos::TextWriter& out, const dos::ShortString& line_colour,
                    Translator& translator) {
  out.Put(line_colour.data(), line_colour.size());
  const Tables& fast = FastTables();
  if (!fast.unusable && line_colour.size() < kStep && translator.ColourIndex >= 0 &&
      translator.ColourIndex < kEscapeTableSize && translator.EscapeText.empty()) {
    CopyFast(in, out, line_colour, translator, fast);
  } else {
    CopyPlain(in, out, line_colour, translator);
  }
}

}  // namespace colour
