#include "colour/byte_class.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace colour {
namespace {

bool IsOneOf(unsigned byte, const std::string& bytes) {
  return bytes.find(static_cast<char>(byte)) != std::string::npos;
}

TEST(ByteClass, EachByteValueIsSpecialOrACandidateAsDefined) {
  const std::string special("|\n\f\r[]\x1a");
  for (unsigned byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    EXPECT_EQ(IsSpecial(c), IsOneOf(byte, special)) << byte;
    EXPECT_EQ(IsSse2Candidate(c), byte < 0x20 || IsOneOf(byte, "[\\]{|}")) << byte;
    // The scan may stop at more than the special bytes, never at fewer.
    EXPECT_TRUE(!IsSpecial(c) || IsSse2Candidate(c)) << byte;
  }
}

// The block masks over every byte value at every place in a block, on
// backgrounds that neither scan stops at.
TEST(ByteClass, BlockMasksFlagEveryByteValueAtEveryPlace) {
  for (char background : {'a', '\x7f', '\xff', ' '}) {
    for (unsigned byte = 0; byte < 256; ++byte) {
      const char c = static_cast<char>(byte);
      for (unsigned place = 0; place < kBlock; ++place) {
        char block[kBlock];
        std::memset(block, background, kBlock);
        block[place] = c;
        const uint64_t bit = uint64_t{1} << place;
        EXPECT_EQ(CandidateMaskPlain(block), IsSpecial(c) ? bit : 0) << byte << " at " << place;
#if defined(__SSE2__)
        EXPECT_EQ(CandidateMaskSse2(block), IsSse2Candidate(c) ? bit : 0)
            << byte << " at " << place;
#endif
        // The mask the copy uses: this byte's bit at most, and that when
        // the byte is special.
        const uint64_t mask = CandidateMask(block);
        EXPECT_EQ(mask & ~bit, 0u) << byte << " at " << place;
        EXPECT_TRUE(!IsSpecial(c) || mask == bit) << byte << " at " << place;
      }
    }
  }
}

// Blocks full of different byte values, read from places of every
// alignment: each bit stands for its own byte.
TEST(ByteClass, BlockMasksOfMixedBlocks) {
  alignas(16) char bytes[256 + 2 * kBlock];
  for (unsigned i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  int with_special = 0;
  for (unsigned start = 0; start + kBlock <= sizeof bytes; ++start) {
    const char* block = bytes + start;
    uint64_t special = 0;
    uint64_t candidates = 0;
    for (unsigned i = 0; i < kBlock; ++i) {
      special |= uint64_t{IsSpecial(block[i])} << i;
      candidates |= uint64_t{IsSse2Candidate(block[i])} << i;
    }
    if (special != 0) ++with_special;
    EXPECT_EQ(CandidateMaskPlain(block), special) << start;
#if defined(__SSE2__)
    EXPECT_EQ(CandidateMaskSse2(block), candidates) << start;
#endif
    EXPECT_EQ(CandidateMask(block) & special, special) << start;
  }
  EXPECT_GT(with_special, 200);
}

}  // namespace
}  // namespace colour
