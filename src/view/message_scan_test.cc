#include "view/message_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace view {
namespace {

// Tokens written compactly: T"text", E"raw" (escape), S"params" (SGR escape),
// H3 (host colour 3), D"raw" (dropped code).
std::string Describe(std::string_view message) {
  std::string out;
  MessageScanner scanner(message);
  Token token;
  while (scanner.Next(token)) {
    switch (token.kind) {
      case TokenKind::kText:
        out += "T\"" + std::string(token.raw) + "\" ";
        break;
      case TokenKind::kEscape:
        if (token.is_sgr) {
          out += "S\"" + std::string(token.sgr_params) + "\" ";
        } else {
          out += "E\"" + std::string(token.raw) + "\" ";
        }
        break;
      case TokenKind::kHostColour:
        out += 'H';
        out += std::to_string(token.digit);
        out += ' ';
        EXPECT_EQ(token.raw.size(), 2u);
        break;
      case TokenKind::kDroppedCode:
        out += "D\"" + std::string(token.raw) + "\" ";
        break;
    }
  }
  return out;
}

struct ScanCase {
  const char* name;
  std::string message;
  std::string tokens;
};

TEST(MessageScanTest, SplitsMessages) {
  const ScanCase cases[] = {
      {"empty", "", ""},
      {"plain", "Hello", "T\"Hello\" "},
      {"host colour",
       "\x03"
       "5hi",
       "H5 T\"hi\" "},
      {"each digit",
       "\x03"
       "0\x03"
       "9",
       "H0 H9 "},
      {"sgr", "a\x1b[0;1;33mb", "T\"a\" S\"0;1;33\" T\"b\" "},
      {"empty sgr", "\x1b[m", "S\"\" "},
      {"non-sgr csi", "\x1b[2J\x1b[10;5H", "E\"\x1b[2J\" E\"\x1b[10;5H\" "},
      {"private csi", "\x1b[?25l", "E\"\x1b[?25l\" "},
      {"csi ending m with private marker", "\x1b[>1m", "E\"\x1b[>1m\" "},
      {"colon params", "\x1b[38:5:1m", "E\"\x1b[38:5:1m\" "},
      {"intermediate byte", "\x1b[1 q", "E\"\x1b[1 q\" "},
      {"two-byte escape",
       "\x1b"
       "7x",
       "E\"\x1b"
       "7\" T\"x\" "},
      {"lone escape at end", "ab\x1b", "T\"ab\" E\"\x1b\" "},
      {"escape cut by host code",
       "\x1b[1;3\x03"
       "2x",
       "E\"\x1b[1;3\" H2 T\"x\" "},
      {"escape cut by line end", "\x1b[1\r\n", "E\"\x1b[1\" T\"\n\" "},
      {"non-digit after code", "a\x03xb", "T\"a\" D\"\x03x\" T\"b\" "},
      {"code eats an escape", "\x03\x1b[0m", "D\"\x03\x1b\" T\"[0m\" "},
      {"code at end", "a\x03", "T\"a\" D\"\x03\" "},
      {"crlf", "a\r\nb", "T\"a\" T\"\nb\" "},
      {"codes inside crlf",
       "a\r\x03"
       "0\x03"
       "1\nb",
       "T\"a\" H0 H1 T\"\nb\" "},
      {"dropped code inside crlf", "a\r\x03z\nb", "T\"a\" D\"\x03z\" T\"\nb\" "},
      {"lone cr", "a\rb", "T\"a\" T\"\rb\" "},
      {"cr before code then text",
       "a\r\x03"
       "0b",
       "T\"a\" T\"\r\" H0 T\"b\" "},
      {"cr cr lf", "a\r\r\n", "T\"a\" T\"\r\" T\"\n\" "},
      {"cr at end", "a\r", "T\"a\" T\"\r\" "},
      {"lone lf", "a\nb", "T\"a\nb\" "},
      {"high and control bytes", "\xDB\x07\t\x01", "T\"\xDB\x07\t\x01\" "},
      {"nul", std::string("a\0b", 3), std::string("T\"a\0b\" ", 7)},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Describe(c.message), c.tokens);
  }
}

TEST(MessageScanTest, TokensCoverTheMessageExceptLineEndCrs) {
  std::string message =
      "\x03"
      "0Hi \x1b[0;1;33myou\r\x03"
      "0\n\x1b[2J\x03q\rx\x1b"
      "c\xB1\x1b[1";
  std::string joined;
  MessageScanner scanner(message);
  Token token;
  while (scanner.Next(token)) {
    EXPECT_FALSE(token.raw.empty());
    joined += token.raw;
  }
  std::string expected = message;
  expected.erase(expected.find("\r\x03"
                               "0\n"),
                 1);
  EXPECT_EQ(joined, expected);
}

}  // namespace
}  // namespace view
