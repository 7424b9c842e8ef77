#include "view/render_ansi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
            "\x1b[0;1;37mHi \x1b[0;1;33myou\n"
            "\x1b[0;1;37m[ok]\n"
            "\x1b[0;35m<\x1b[0;1;34m[\x1b[0;33;44mA tagline\x1b[0;1;34m]\x1b[0;35m>\n"
            "\x1b[0m");
}

struct AnsiCase {
  const char* name;
  std::string message;
  std::string expected;
};

// The terminal gets the screen's cells in colours of the renderer's own
// writing, never the message's bytes as they were.
TEST(RenderAnsiTest, Bytes) {
  const AnsiCase cases[] = {
      {"empty", "", "\x1b[0m"},
      {"no final line end", "Hi", "\x1b[0;37mHi\n\x1b[0m"},
      {"final line end", "Hi\r\n", "\x1b[0;37mHi\n\x1b[0m"},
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
       "\x1b[0;37ma\x1b[0;1;36mb\x1b[0;1;33mc\x1b[0;35md\x1b[0;1;37;44me\x1b[0;32mf"
       "\x1b[0;1;5;31mg\x1b[0;1;34mh\x1b[0;34mi\x1b[0;36mj\n\x1b[0m"},
      {"bright codes and reverse", "\x1b[92;104ma\x1b[7mb",
       "\x1b[0;1;32;104ma\x1b[0;1;34;102mb\x1b[0m\n\x1b[0m"},
      {"a coloured background ends before the line end", "\x1b[44ma\r\nb",
       "\x1b[0;37;44ma\x1b[0m\n\x1b[0;37;44mb\x1b[0m\n\x1b[0m"},
      {"cursor moves act on the screen", "\x1b[2J\x1b[1;1H\x1b[0;1;33mx\x1b[3Cy",
       "\x1b[0;1;33mx\x1b[0;37m   \x1b[0;1;33my\n\x1b[0m"},
      {"cut escape dropped",
       "\x1b[1\x03"
       "5x",
       "\x1b[0;32mx\n\x1b[0m"},
      {"non-digit code dropped", "a\x03zb\x03", "\x1b[0;37mab\n\x1b[0m"},
      {"code before line end", "a\x03\r\nb", "\x1b[0;37ma\nb\n\x1b[0m"},
      {"lone cr overwrites", "abc\rX\r\n", "\x1b[0;37mXbc\n\x1b[0m"},
      {"lone lf starts the next row", "a\nb", "\x1b[0;37ma\nb\n\x1b[0m"},
      {"cp437", "\xC9\xCD\xBB \xDB\xB2\xB1\xB0 \x9C\xFF",
       "\x1b[0;37m\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x96\x88\xE2\x96\x93\xE2\x96\x92"
       "\xE2\x96\x91 \xC2\xA3\xC2\xA0\n\x1b[0m"},
      {"nul and bel draw nothing", std::string("a\0b\x07", 4), "\x1b[0;37mab\n\x1b[0m"},
      {"other controls are pictures", "\x01\x0B\x7F",
       "\x1b[0;37m\xE2\x98\xBA\xE2\x99\x82\xE2\x8C\x82\n\x1b[0m"},
      {"line end only", "\r\n", "\n\x1b[0m"},
  };
  for (const AnsiCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RenderAnsi(c.message, DefaultPalette()), c.expected);
  }
}

// Where an N-column screen puts its line breaks: writing the last column
// moves the cursor to the next row at once; CR goes back to the first
// column, LF to the next row, a tab to the next multiple of 8; escapes take
// no room.
TEST(RenderAnsiTest, WrapsAsACallersScreenOfThatWidth) {
  struct Case {
    const char* name;
    std::string message;
    int columns;
    std::string expected_plain;
  };
  const Case cases[] = {
      {"exactly the width, then a line end: a blank row", "abcd\r\nef", 4, "abcd\n\nef\n"},
      {"exactly the width at the end", "abcd", 4, "abcd\n"},
      {"one more: a break", "abcde", 4, "abcd\ne\n"},
      {"twice the width and one", "abcdefghi", 4, "abcd\nefgh\ni\n"},
      {"no wrapping at 0", "abcdefghi", 0, "abcdefghi\n"},
      {"escapes and colour codes take no room",
       "ab\x1b[0;1;33mcd\x03"
       "5e",
       4, "abcd\ne\n"},
      {"a tab to the next multiple of 8", "\tabcdefghi", 10, "        ab\ncdefghi\n"},
      {"a tab at the last column goes no further", "abcdefgh\tij", 10, "abcdefgh i\nj\n"},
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

// The last column of a full row is written with the terminal's own wrap off,
// so the LF after it makes one row whether the terminal wraps at once or
// waits for the next character; rows that fall short of it need nothing.
TEST(RenderAnsiTest, AFullRowsLastColumnIsWrittenWithTheTerminalsWrapOff) {
  EXPECT_EQ(RenderAnsi("abc\rdefg", DefaultPalette(), 4),
            "\x1b[0;37mdef\x1b[?7lg\x1b[?7h\n\x1b[0m");
  EXPECT_EQ(RenderAnsi("abc\rdefgh", DefaultPalette(), 4),
            "\x1b[0;37mdef\x1b[?7lg\x1b[?7h\nh\n\x1b[0m");
  EXPECT_EQ(RenderAnsi("abc", DefaultPalette(), 4), "\x1b[0;37mabc\n\x1b[0m");
  EXPECT_EQ(RenderAnsi("abcd", DefaultPalette(), 0), "\x1b[0;37mabcd\n\x1b[0m");
}

// A terminal `width` columns wide that shows text only: UTF-8 characters
// take a cell each, LF goes to the first column of the next row, SGR
// sequences change nothing, ESC[?7l and ESC[?7h turn the wrap off and on.
// With `deferred`, writing the last column wraps only when the next
// character comes (xterm), else at once (a DOS screen, the Windows
// console).
std::vector<std::string> ShowOnTerminal(std::string_view out, size_t width, bool deferred) {
  std::vector<std::string> rows(1);
  size_t column = 0;
  bool wrap = true, pending = false;
  for (size_t i = 0; i < out.size();) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c == '\x1b') {
      size_t end = i + 2;
      while (end < out.size() && (out[end] < 0x40 || out[end] > 0x7E)) ++end;
      std::string_view sequence = out.substr(i, end + 1 - i);
      if (sequence == "\x1b[?7l") wrap = false;
      if (sequence == "\x1b[?7h") wrap = true;
      i = end + 1;
      continue;
    }
    if (c == '\n') {
      rows.emplace_back();
      column = 0;
      pending = false;
      ++i;
      continue;
    }
    size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (pending) {
      rows.emplace_back();
      column = 0;
      pending = false;
    }
    std::string& row = rows.back();
    // Cells hold a character each; the row is padded to the cursor.
    std::vector<std::string> cells;
    for (size_t k = 0; k < row.size();) {
      unsigned char b = static_cast<unsigned char>(row[k]);
      size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      cells.emplace_back(row.substr(k, n));
      k += n;
    }
    if (cells.size() <= column) cells.resize(column + 1, " ");
    cells[column] = std::string(out.substr(i, length));
    row.clear();
    for (const std::string& cell : cells) row += cell;
    i += length;
    if (column + 1 < width) {
      ++column;
    } else if (wrap && deferred) {
      pending = true;
    } else if (wrap) {
      rows.emplace_back();
      column = 0;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

std::vector<std::string> Rows(std::string_view plain) {
  std::vector<std::string> rows;
  size_t start = 0;
  for (size_t end; (end = plain.find('\n', start)) != std::string_view::npos; start = end + 1)
    rows.emplace_back(plain.substr(start, end - start));
  return rows;
}

// Both kinds of terminal show the caller's rows, at the caller's width and
// wider.
TEST(RenderAnsiTest, BothKindsOfTerminalShowTheCallersRows) {
  const std::string full(80, '=');
  const std::string messages[] = {
      full + "\r\nnext\r\n",
      full + full + "\r\n" + full + "x\r\n\r\nend",
      std::string(79, '-') + "\r\n" + full,
      "\x1b[44m" + full + "\x1b[0m\r\n\x03" + "5" + full + "\r\n",
  };
  for (const std::string& message : messages) {
    SCOPED_TRACE(message);
    std::string out = RenderAnsi(message, DefaultPalette(), 80);
    std::vector<std::string> rows = Rows(RenderPlain(message, 80));
    for (size_t width : {80, 100}) {
      EXPECT_EQ(ShowOnTerminal(out, width, true), rows) << width << " columns, deferred wrap";
      EXPECT_EQ(ShowOnTerminal(out, width, false), rows) << width << " columns, wrap at once";
    }
  }
  // Without the switch, a terminal that wraps at once would double the row
  // break after a full row: the emulation tells the two apart.
  std::string unswitched = full + "\nnext\n";
  EXPECT_EQ(ShowOnTerminal(unswitched, 80, false).size(), 3u);
  EXPECT_EQ(ShowOnTerminal(unswitched, 80, true).size(), 2u);
}

TEST(RenderAnsiTest, PlainIsTheScreensText) {
  EXPECT_EQ(RenderPlain(testing_support::kFixture), "Hi you\n[ok]\n<[A tagline]>\n");
  EXPECT_EQ(RenderPlain(std::string("a\0b\x07"
                                    "c\x1b[1md\x82\x7f\r\n",
                                    14)),
            "abcd\xC3\xA9\xE2\x8C\x82\n");
  EXPECT_EQ(RenderPlain(""), "");
}

}  // namespace
}  // namespace view
