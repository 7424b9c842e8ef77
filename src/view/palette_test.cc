#include "view/palette.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace view {
namespace {

TEST(PaletteTest, DefaultHasTenSgrEntries) {
  const Palette& palette = DefaultPalette();
  const std::map<int, std::string> expected = {
      {0, "0;37"}, {1, "0;1;36"},   {2, "0;1;33"}, {3, "0;35"}, {4, "0;1;44;37"},
      {5, "0;32"}, {6, "0;1;5;31"}, {7, "0;1;34"}, {8, "0;34"}, {9, "0;36"},
  };
  for (const auto& [digit, params] : expected) {
    EXPECT_EQ(palette.Params(digit), params) << digit;
    EXPECT_FALSE(palette.entries[digit].description.empty()) << digit;
  }
}

struct GoodCase {
  const char* name;
  std::string text;
  std::map<int, std::string> changed;  // digits the file sets; the rest keep the default
};

TEST(PaletteTest, ParsesGoodFiles) {
  const GoodCase cases[] = {
      {"empty", "", {}},
      {"one entry", "5 1;32\n", {{5, "1;32"}}},
      {"no final newline", "5 1;32", {{5, "1;32"}}},
      {"several", "0 1;37\n4 0;44;33\n9 31\n", {{0, "1;37"}, {4, "0;44;33"}, {9, "31"}}},
      {"comments and blanks", "# my board\n\n   \n5 0;36\n# 6 0;31\n\t\n", {{5, "0;36"}}},
      {"indented comment", "  # note\n2 33\n", {{2, "33"}}},
      {"dos line ends", "1 0;31\r\n2 0;32\r\n", {{1, "0;31"}, {2, "0;32"}}},
      {"tabs and extra blanks", "3\t0;35\n  7   1;34  \n", {{3, "0;35"}, {7, "1;34"}}},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "8 0;34;47\n",
       {{8, "0;34;47"}}},
      {"all ten",
       "0 30\n1 31\n2 32\n3 33\n4 34\n5 35\n6 36\n7 37\n8 1;30\n9 1;31\n",
       {{0, "30"},
        {1, "31"},
        {2, "32"},
        {3, "33"},
        {4, "34"},
        {5, "35"},
        {6, "36"},
        {7, "37"},
        {8, "1;30"},
        {9, "1;31"}}},
      {"largest number", "6 255\n", {{6, "255"}}},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    Palette palette = DefaultPalette();
    auto error = ParsePalette(c.text, palette);
    ASSERT_FALSE(error.has_value()) << error->line << ": " << error->message;
    for (int digit = 0; digit < 10; ++digit) {
      auto it = c.changed.find(digit);
      const std::string& expected =
          it != c.changed.end() ? it->second : DefaultPalette().Params(digit);
      EXPECT_EQ(palette.Params(digit), expected) << digit;
    }
  }
}

TEST(PaletteTest, KeepsEntriesOfThePaletteGiven) {
  Palette palette = DefaultPalette();
  palette.entries[3].params = "1;35";
  ASSERT_FALSE(ParsePalette("4 0;41\n", palette).has_value());
  EXPECT_EQ(palette.Params(3), "1;35");
  EXPECT_EQ(palette.Params(4), "0;41");
}

struct BadCase {
  const char* name;
  std::string text;
  int line;
  const char* message_part;
};

TEST(PaletteTest, ReportsMalformedLines) {
  const BadCase cases[] = {
      {"letter for digit", "x 1;32\n", 1, "digit"},
      {"two-digit colour", "10 1;32\n", 1, "space"},
      {"no params", "5\n", 1, "space"},
      {"only blanks after digit", "5   \n", 1, "space"},
      {"missing space", "51;32\n", 1, "space"},
      {"escape in params", "5 \x1b[1;32m\n", 1, "digits"},
      {"letters in params", "5 bold\n", 1, "digits"},
      {"colon separator", "5 1:32\n", 1, "digits"},
      {"trailing semicolon", "5 1;32;\n", 1, "empty"},
      {"leading semicolon", "5 ;32\n", 1, "empty"},
      {"double semicolon", "5 1;;32\n", 1, "empty"},
      {"number too large", "5 256\n", 1, "range"},
      {"too many digits", "5 0037\n", 1, "range"},
      {"two words", "5 1;32 extra\n", 1, "digits"},
      {"after comments", "# header\n\n1 0;36\nblue 34\n", 4, "digit"},
      {"dos line ends", "1 31\r\n2 3x\r\n", 2, "digits"},
      {"repeated digit", "5 32\n6 31\n5 33\n", 3, "twice"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Palette palette = DefaultPalette();
    auto error = ParsePalette(c.text, palette);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->line, c.line);
    EXPECT_NE(error->message.find(c.message_part), std::string::npos) << error->message;
  }
}

}  // namespace
}  // namespace view
