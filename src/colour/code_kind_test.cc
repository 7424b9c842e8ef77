#include "colour/code_kind.h"

#include <gtest/gtest.h>

#include <string>

#include "colour/pipe_code.h"

namespace colour {
namespace {

// Every pair of bytes, from translators in different states: what the kind
// says is what the translator does.
TEST(CodeKind, AgreesWithTheTranslatorOnEveryPairOfBytes) {
  struct Start {
    const char* code_text;
    int16_t colour;
  } starts[] = {{"", 0}, {"1", 7}, {"2", 23}, {"14", 14}, {"99", 3}};
  int two_digit = 0;
  for (unsigned a = 0; a < 256; ++a) {
    for (unsigned b = 0; b < 256; ++b) {
      const char first = static_cast<char>(a);
      const char second = static_cast<char>(b);
      const unsigned kind = CodeKind(first, second);
      const bool is_two_digit = a >= '0' && a <= '2' && b >= '0' && b <= '9';
      ASSERT_EQ(kind != kOtherCode, is_two_digit) << a << " " << b;
      if (!is_two_digit) continue;
      ++two_digit;
      for (const Start& start : starts) {
        Translator translator;
        translator.CodeText = start.code_text;
        translator.ColourIndex = start.colour;
        translator.ParsePipeCode(first, second);
        ASSERT_EQ(translator.CodeText.str(), std::string({first, second}));
        const int expected = kind == kNoColour ? start.colour : static_cast<int>(kind - kColour);
        ASSERT_EQ(translator.ColourIndex, expected) << first << second;
      }
    }
  }
  EXPECT_EQ(two_digit, 30);
}

TEST(CodeKind, SelectsTheColoursOfTheTable) {
  EXPECT_EQ(CodeKind('0', '0'), kColour + 0);
  EXPECT_EQ(CodeKind('1', '4'), kColour + 14);
  EXPECT_EQ(CodeKind('1', '5'), kNoColour);
  EXPECT_EQ(CodeKind('2', '3'), kColour + 23);
  EXPECT_EQ(CodeKind('2', '4'), kNoColour);
  EXPECT_EQ(CodeKind('3', '0'), kOtherCode);
  EXPECT_EQ(CodeKind('0', 'x'), kOtherCode);
  EXPECT_EQ(CodeKind('\x1a', '\x1a'), kOtherCode);
}

}  // namespace
}  // namespace colour
