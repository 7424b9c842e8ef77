// Which bytes of a message the copy stops at. The special bytes are the pipe,
// the bytes the line colour follows (LF, FF, CR, "[" and "]") and the
// end-of-text mark, byte 26. The fast copy scans a block of kBlock bytes at
// once into a bit mask of candidates: every special byte is one, and with
// SSE2 so are the other bytes below 0x20 and "\", "{" and "}", a test of two
// ranges being cheaper than one of seven bytes. The copy writes a candidate
// that is not special out unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace colour {

inline constexpr size_t kBlock = 64;

inline constexpr std::array<bool, 256> kSpecialBytes = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'|', '\n', '\f', '\r', '[', ']', '\x1a'}) table[c] = true;
  return table;
}();

constexpr bool IsSpecial(char c) {
  return kSpecialBytes[static_cast<unsigned char>(c)];
}

// What the SSE2 scan flags, a byte at a time: below 0x20, or 0x7B to 0x7D
// once 0x20 is set ("[", "\", "]" and "{", "|", "}").
constexpr bool IsSse2Candidate(char c) {
  const unsigned byte = static_cast<unsigned char>(c);
  return byte < 0x20 || ((byte | 0x20) >= 0x7B && (byte | 0x20) <= 0x7D);
}

// One bit for each special byte of the block at `p`, the first byte lowest.
inline uint64_t CandidateMaskPlain(const char* p) {
  uint64_t mask = 0;
  for (unsigned i = 0; i < kBlock; ++i) mask |= uint64_t{IsSpecial(p[i])} << i;
  return mask;
}

#if defined(__SSE2__)
// The SSE2 candidates of the 16 bytes at `p`, the first byte lowest.
inline uint64_t CandidateMask16(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Below 0x20: compared as signed bytes after flipping the top bit.
  const __m128i control = _mm_cmpgt_epi8(_mm_set1_epi8(-96), _mm_xor_si128(v, _mm_set1_epi8(-128)));
  // 0x7B to 0x7D once 0x20 is set; adding 5 moves them to the lowest three
  // signed bytes.
  const __m128i moved = _mm_add_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(5));
  const __m128i bracket = _mm_cmpgt_epi8(_mm_set1_epi8(-125), moved);
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(control, bracket)));
}

// One bit for each SSE2 candidate of the block at `p`, the first byte lowest.
inline uint64_t CandidateMaskSse2(const char* p) {
  return CandidateMask16(p) | CandidateMask16(p + 16) << 16 | CandidateMask16(p + 32) << 32 |
         CandidateMask16(p + 48) << 48;
}
#endif

// The mask the fast copy works with.
inline uint64_t CandidateMask(const char* p) {
#if defined(__SSE2__)
  return CandidateMaskSse2(p);
#else
  return CandidateMaskPlain(p);
#endif
}

}  // namespace colour
