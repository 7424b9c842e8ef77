// The caller's screen, held through all three outputs: the plain text shows
// its rows, the HTML and terminal outputs the same rows in colour.
#include "view/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "view/render_ansi.h"
#include "view/render_html.h"

namespace view {
namespace {

// The text of the terminal output and of the HTML body: colours and markup
// taken out, character references undone.
std::string TextOfAnsi(std::string_view ansi) {
  std::string text;
  for (size_t i = 0; i < ansi.size(); ++i) {
    if (ansi[i] != '\x1b') {
      text += ansi[i];
      continue;
    }
    i += 2;  // ESC '['
    while (i < ansi.size() && (ansi[i] < 0x40 || ansi[i] > 0x7E)) ++i;
  }
  return text;
}

std::string TextOfHtml(std::string_view html) {
  std::string text;
  for (size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      i = html.find('>', i);
    } else if (html[i] == '&') {
      size_t end = html.find(';', i);
      std::string_view name = html.substr(i, end - i + 1);
      text += name == "&lt;" ? "<" : name == "&gt;" ? ">" : name == "&amp;" ? "&" : "\"";
      i = end;
    } else {
      text += html[i];
    }
  }
  return text;
}

struct ScreenCase {
  const char* name;
  std::string message;
  std::string rows;  // the plain text
};

// Each case's rows, the same in all three outputs.
void ExpectRows(const ScreenCase& c, int columns) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(RenderPlain(c.message, columns), c.rows);
  std::string ansi = RenderAnsi(c.message, DefaultPalette(), columns);
  EXPECT_EQ(TextOfAnsi(ansi), c.rows) << ansi;
  std::string html = RenderHtmlBody(c.message, DefaultPalette(), columns);
  EXPECT_EQ(TextOfHtml(html), c.rows) << html;
}

const std::string k80(80, '=');
const std::string k79(79, '=');

TEST(ScreenTest, WrapsAsSoonAsTheLastColumnIsWritten) {
  const ScreenCase cases[] = {
      {"80 columns, CR LF: a blank row", k80 + "\r\nnext", k80 + "\n\nnext\n"},
      {"80 columns, colour codes in the line end",
       k80 + "\r\x03"
             "0\nnext",
       k80 + "\n\nnext\n"},
      {"160 columns, CR LF", k80 + k80 + "\r\nnext", k80 + "\n" + k80 + "\n\nnext\n"},
      {"79 columns, CR LF: no blank row", k79 + "\r\nnext", k79 + "\nnext\n"},
      {"81 columns", k80 + "x\r\nnext", k80 + "\nx\nnext\n"},
      {"80 columns at the end", k80, k80 + "\n"},
      {"80 columns, CR LF at the end", k80 + "\r\n", k80 + "\n\n"},
      {"80 columns, CR only: back on the row below", k80 + "\rnext", k80 + "\nnext\n"},
  };
  for (const ScreenCase& c : cases) ExpectRows(c, 80);
}

TEST(ScreenTest, ControlBytes) {
  const ScreenCase cases[] = {
      {"CR returns to column 1, later text overwrites", "abcdef\rXY\r\n", "XYcdef\n"},
      {"CR at the end", "abc\r", "abc\n"},
      {"LF alone starts the next row at column 1", "ab\ncd\r\n", "ab\ncd\n"},
      {"BS moves back without erasing", "abc\b\bX", "aXc\n"},
      {"BS stops at column 1", "\b\bab", "ab\n"},
      {"TAB moves to the next multiple of 8", "a\tb\tc", "a       b       c\n"},
      {"NUL and BEL draw nothing",
       std::string("a\0b\x07"
                   "c",
                   5),
       "abc\n"},
      {"form feed clears the screen: a fresh one below", "ab\fcd\r\n", "ab\ncd\n"},
      {"form feed first", "\fab", "ab\n"},
      {"the pictures of the other controls",
       "\x01\x02\x04\x05\x06\x0B\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1A\x1C\x1D\x1E"
       "\x1F\x7F",
       "\u263A\u263B\u2666\u2663\u2660\u2642\u266B\u263C\u25BA\u25C4\u2195\u203C\u00B6\u00A7"
       "\u25AC\u21A8\u2191\u2193\u2192\u221F\u2194\u25B2\u25BC\u2302\n"},
      {"blank rows kept", "\r\n\r\na", "\n\na\n"},
      {"nothing", "", ""},
  };
  for (const ScreenCase& c : cases) ExpectRows(c, 80);
}

TEST(ScreenTest, ControlSequencesOfAnsiArt) {
  const ScreenCase cases[] = {
      {"position", "\x1b[2;5Hx", "\n    x\n"},
      {"position with defaults", "abc\x1b[Hx\x1b[;2fy", "xyc\n"},
      {"back and forward", "abcdef\x1b[3DX\x1b[CY", "abcXeY\n"},
      {"up and down", "a\r\nb\x1b[Ac\x1b[2Bd", "ac\nb\n  d\n"},
      {"next and previous row", "ab\x1b[2Ec\x1b[Fd", "ab\nd\nc\n"},
      {"column and row", "abc\x1b[2GX\x1b[3dY", "aXc\n\n  Y\n"},
      {"moves stay on the screen", "\x1b[99Ax\x1b[999Cy\x1b[99D\x1b[999;999Hz",
       "x" + std::string(78, ' ') + "y\n" + std::string(23, '\n') + std::string(79, ' ') + "z\n"},
      {"erase to the end of the row", "abcdef\x1b[3D\x1b[K", "abc\n"},
      {"erase to the start of the row", "abcdef\x1b[3D\x1b[1K", "    ef\n"},
      {"erase the row", "abcdef\x1b[2Kx", "      x\n"},
      {"erase below", "ab\r\ncd\r\nef\x1b[2;2H\x1b[J", "ab\nc\n"},
      {"erase above", "ab\r\ncd\r\nef\x1b[2;1H\x1b[1J", "\n d\nef\n"},
      {"erase the screen: a fresh one below", "ab\r\ncd\x1b[2Jx", "ab\ncd\nx\n"},
      {"save and restore", "ab\x1b[scd\x1b[uX", "abXd\n"},
      {"save and restore, the two-byte forms",
       "ab\x1b"
       "7cd\x1b"
       "8X",
       "abXd\n"},
      {"sequences that draw nothing", "a\x1b[?7h\x1b[6n\x1b[=7h\x1b[?25l\x1b[1 q\x1b[5ib", "ab\n"},
      {"a cut sequence is abandoned", "a\x1b[12\r\nb", "a\nb\n"},
  };
  for (const ScreenCase& c : cases) ExpectRows(c, 80);
}

// Rows that scroll off the top of the 25 rows are final: a cursor moved to
// the top lands on the screen's top row as it is then.
TEST(ScreenTest, ScrolledRowsAreFinal) {
  std::string message, rows;
  for (int i = 0; i < 30; ++i) {
    message += std::to_string(i) + "\r\n";
    rows += (i == 6 ? "X" : std::to_string(i)) + "\n";
  }
  message += "\x1b[HX\x1b[25;1H";
  ExpectRows(ScreenCase{"scrolled", message, rows}, 80);
}

// What the sysop's terminal must not get from a caller: a reset, a title,
// the clipboard, device strings. Each is shown, ESC as its picture (a left
// arrow), or draws nothing.
TEST(ScreenTest, EscapesThatAreNotDrawnAreShownAsText) {
  const ScreenCase cases[] = {
      {"reset",
       "a\x1b"
       "cb",
       "a\u2190cb\n"},
      {"title (OSC)", "\x1b]0;owned\x07x", "\u2190]0;ownedx\n"},
      {"clipboard (OSC 52)", "\x1b]52;c;aGk=\x1b\\x", "\u2190]52;c;aGk=\u2190\\x\n"},
      {"DCS", "\x1bP1$r\x1b\\", "\u2190P1$r\u2190\\\n"},
      {"APC", "\x1b_x\x1b\\", "\u2190_x\u2190\\\n"},
      {"PM", "\x1b^x\x1b\\", "\u2190^x\u2190\\\n"},
      {"SOS", "\x1bXx\x1b\\", "\u2190Xx\u2190\\\n"},
      {"lone ESC", "a\x1b", "a\u2190\n"},
      {"ESC ESC", "\x1b\x1b[1mb", "\u2190b\n"},
  };
  for (const ScreenCase& c : cases) ExpectRows(c, 80);
}

// The terminal output holds no control of the message: only the renderer's
// own SGR sequences, the wrap switch, LF and text. The plain text and the
// HTML hold no control but LF.
TEST(ScreenTest, OutputsPassNoControlOfTheMessage) {
  std::string hostile;
  for (int byte = 0; byte < 0x20; ++byte) hostile += static_cast<char>(byte);
  hostile +=
      "\x7F\x1b"
      "c\x1b]0;t\x07\x1b]52;c;aGk=\x1b\\\x1bP+q544e\x1b\\\x1b_a\x1b\\\x1b^a\x1b\\\x1bXa\x1b\\"
      "\x1b[6n\x1b[c\x1b[>c\x1b[21t\x1b[?1049h\x1b[?1000h\x1b[2J\x1b[3J\x1b[r\x1b[5i\x1b[=1h"
      "\x1b[?7l\x9b"
      "6n\x9d"
      "0;t\x07\x1b(0\x1b#8\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14m";
  hostile += std::string(100, 'x');
  for (int columns : {0, 4, 80}) {
    SCOPED_TRACE(columns);
    std::string ansi = RenderAnsi(hostile, DefaultPalette(), columns);
    for (size_t i = 0; i < ansi.size(); ++i) {
      unsigned char byte = static_cast<unsigned char>(ansi[i]);
      if (byte == '\x1b') {
        std::string_view rest = std::string_view(ansi).substr(i);
        if (rest.starts_with("\x1b[?7l") || rest.starts_with("\x1b[?7h")) {
          i += 4;
          continue;
        }
        ASSERT_TRUE(rest.starts_with("\x1b[0")) << i << ": " << ansi;
        size_t end = rest.find('m');
        ASSERT_NE(end, std::string_view::npos);
        for (char c : rest.substr(2, end - 2)) ASSERT_TRUE(c == ';' || (c >= '0' && c <= '9'));
        i += end;
      } else {
        EXPECT_TRUE(byte >= 0x20 || byte == '\n') << i << ": " << ansi;
      }
    }
    for (const std::string& text :
         {RenderPlain(hostile, columns), RenderHtmlBody(hostile, DefaultPalette(), columns)}) {
      for (char c : text) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << text;
    }
  }
}

TEST(ScreenTest, ErasingOnAColouredBackgroundColoursTheCells) {
  EXPECT_EQ(RenderHtmlBody("ab\x1b[44m\x1b[D\x1b[K", DefaultPalette(), 4),
            "<span style=\"color:#aaaaaa;background:#000000\">a</span>"
            "<span style=\"color:#aaaaaa;background:#0000aa\">   \n</span>");
  EXPECT_EQ(RenderPlain("ab\x1b[44m\x1b[D\x1b[K", 4), "a   \n");
}

}  // namespace
}  // namespace view
