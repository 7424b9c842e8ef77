#include "view/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace view {
namespace {

struct Cp437Case {
  unsigned char byte;
  char32_t code_point;
  const char* utf8;
};

TEST(Cp437Test, MapsBytesToTheirCharacters) {
  const Cp437Case cases[] = {
      {'A', U'A', "A"},
      {0x7E, U'~', "~"},
      {0x80, U'\u00C7', "\xC3\x87"},      // C cedilla
      {0x9E, U'\u20A7', "\xE2\x82\xA7"},  // peseta sign
      {0x9F, U'\u0192', "\xC6\x92"},      // f with hook
      {0xB0, U'\u2591', "\xE2\x96\x91"},  // light shade
      {0xC4, U'\u2500', "\xE2\x94\x80"},  // horizontal line
      {0xC9, U'\u2554', "\xE2\x95\x94"},  // double down and right
      {0xDB, U'\u2588', "\xE2\x96\x88"},  // full block
      {0xE1, U'\u00DF', "\xC3\x9F"},      // sharp s
      {0xE3, U'\u03C0', "\xCF\x80"},      // pi
      {0xFA, U'\u00B7', "\xC2\xB7"},      // middle dot
      {0xFE, U'\u25A0', "\xE2\x96\xA0"},  // black square
      {0xFF, U'\u00A0', "\xC2\xA0"},      // no-break space
  };
  for (const Cp437Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.code_point);
    std::string out;
    AppendCp437AsUtf8(out, c.byte);
    EXPECT_EQ(out, c.utf8);
  }
}

TEST(Cp437Test, UpperHalfIsDistinctNonAsciiCharacters) {
  std::set<char32_t> seen;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char32_t cp = Cp437ToUnicode(static_cast<unsigned char>(byte));
    EXPECT_GE(cp, 0xA0u) << byte;
    seen.insert(cp);
  }
  EXPECT_EQ(seen.size(), 128u);
}

TEST(Cp437Test, LowerHalfIsAscii) {
  for (int byte = 0; byte < 0x80; ++byte) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<unsigned char>(byte)), static_cast<char32_t>(byte));
  }
}

struct Utf8Case {
  char32_t code_point;
  std::string_view utf8;
};

TEST(Cp437Test, EncodesUtf8AtEachLength) {
  const Utf8Case cases[] = {
      {0, std::string_view("\0", 1)},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.code_point));
    std::string out;
    AppendUtf8(out, c.code_point);
    EXPECT_EQ(out, c.utf8);
  }
}

}  // namespace
}  // namespace view
