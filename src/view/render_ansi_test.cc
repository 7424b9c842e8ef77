#include "view/render_ansi.h"

#include <gtest/gtest.h>

#include <string>

#include "support/view_fixture.h"

namespace view {
namespace {

TEST(RenderAnsiTest, FixtureWithDefaultPalette) {
  EXPECT_EQ(RenderAnsi(testing_support::kFixture, DefaultPalette()), testing_support::kFixtureAnsi);
}

TEST(RenderAnsiTest, FixtureWithOwnPalette) {
  Palette palette = DefaultPalette();
  ASSERT_FALSE(ParsePalette("0 1;37\n5 0;44;33\n", palette).has_value());
  EXPECT_EQ(RenderAnsi(testing_support::kFixture, palette),
            "\x1b[1;37mHi \x1b[0;1;33myou\x1b[1;37m\n"
            "\x1b[1;37m[\x1b[1;37mok]\x1b[1;37m\x1b[1;37m\n"
            "\x1b[1;37m\x1b[0;35m<\x1b[0;1;34m[\x1b[0;44;33mA tagline\x1b[0;1;34m]\x1b[0;35m>\n"
            "\x1b[0m");
}

struct AnsiCase {
  const char* name;
  std::string message;
  std::string expected;
};

TEST(RenderAnsiTest, Bytes) {
  const AnsiCase cases[] = {
      {"empty", "", "\x1b[0m\n"},
      {"no final line end", "Hi", "Hi\x1b[0m\n"},
      {"final line end", "Hi\r\n", "Hi\n\x1b[0m"},
      {"each default colour",
       "\x03"
       "0a\x03"
       "1b\x03"
       "2c\x03"
       "3d\x03"
       "4e\x03"
       "5f\x03"
       "6g\x03"
       "7h\x03"
       "8i\x03"
       "9j",
       "\x1b[0;37ma\x1b[0;1;36mb\x1b[0;1;33mc\x1b[0;35md\x1b[0;1;44;37me\x1b[0;32mf"
       "\x1b[0;1;5;31mg\x1b[0;1;34mh\x1b[0;34mi\x1b[0;36mj\x1b[0m\n"},
      {"escapes pass through",
       "\x1b[2J\x1b[1;1H\x1b[0;1;33mx\x1b"
       "7",
       "\x1b[2J\x1b[1;1H\x1b[0;1;33mx\x1b"
       "7\x1b[0m\n"},
      {"cut escape passes through",
       "\x1b[1\x03"
       "5x",
       "\x1b[1\x1b[0;32mx\x1b[0m\n"},
      {"non-digit code dropped", "a\x03zb\x03", "ab\x1b[0m\n"},
      {"code before line end", "a\x03\r\nb", "a\nb\x1b[0m\n"},
      {"lone cr kept", "abc\rX\r\n", "abc\rX\n\x1b[0m"},
      {"lone lf kept", "a\nb", "a\nb\x1b[0m\n"},
      {"cp437", "\xC9\xCD\xBB \xDB\xB2\xB1\xB0 \x9C\xFF",
       "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x96\x88\xE2\x96\x93\xE2\x96\x92\xE2\x96\x91 "
       "\xC2\xA3\xC2\xA0\x1b[0m\n"},
      {"nul dropped", std::string("a\0b", 3), "ab\x1b[0m\n"},
      {"other controls kept", "\x07\t\x08\x7F\x01", "\x07\t\x08\x7F\x01\x1b[0m\n"},
      {"line end only", "\r\n", "\n\x1b[0m"},
  };
  for (const AnsiCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RenderAnsi(c.message, DefaultPalette()), c.expected);
  }
}

// Where an N-column terminal puts its line breaks: a character that would
// go past the last column starts the next line; LF and CR go back to the
// first column, a tab to the next multiple of 8, escapes take no room.
TEST(RenderAnsiTest, WrapsAsATerminalOfThatWidth) {
  struct Case {
    const char* name;
    std::string message;
    int columns;
    std::string expected_plain;
  };
  const Case cases[] = {
      {"exactly the width: no break", "abcd\r\nef", 4, "abcd\nef\n"},
      {"one more: a break", "abcde", 4, "abcd\ne\n"},
      {"twice the width and one", "abcdefghi", 4, "abcd\nefgh\ni\n"},
      {"no wrapping at 0", "abcdefghi", 0, "abcdefghi\n"},
      {"escapes and colour codes take no room",
       "ab\x1b[0;1;33mcd\x03"
       "5e",
       4, "abcd\ne\n"},
      {"a tab to the next multiple of 8", "\tabcdefghi", 10, "\tab\ncdefghi\n"},
      {"a tab at the last column goes no further", "abcdefgh\tij", 10, "abcdefgh\ti\nj\n"},
      {"CP437 bytes take one column each", "\xDB\xDB\xDB", 2,
       "\xE2\x96\x88\xE2\x96\x88\n\xE2\x96\x88\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string plain = RenderPlain(c.message, c.columns);
    EXPECT_EQ(plain, c.expected_plain);
    std::string ansi = RenderAnsi(c.message, DefaultPalette(), c.columns);
    size_t breaks = 0;
    for (char ch : ansi) breaks += ch == '\n';
    size_t plain_breaks = 0;
    for (char ch : c.expected_plain) plain_breaks += ch == '\n';
    EXPECT_EQ(breaks, plain_breaks) << ansi;
  }
}

TEST(RenderAnsiTest, ACrAloneGoesBackToTheFirstColumn) {
  EXPECT_EQ(RenderAnsi("abc\rdefg", DefaultPalette(), 4), "abc\rdefg\x1b[0m\n");
  EXPECT_EQ(RenderAnsi("abc\rdefgh", DefaultPalette(), 4), "abc\rdefg\nh\x1b[0m\n");
}

TEST(RenderAnsiTest, PlainLeavesOutColourAndControls) {
  EXPECT_EQ(RenderPlain(testing_support::kFixture), "Hi you\n[ok]\n<[A tagline]>\n");
  EXPECT_EQ(RenderPlain(std::string("a\0b\x07"
                                    "c\x1b[1md\x82\x7f\r\n",
                                    14)),
            "abcd\xC3\xA9\n");
  EXPECT_EQ(RenderPlain(""), "");
}

}  // namespace
}  // namespace view
