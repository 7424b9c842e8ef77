#include "colour/pipe_code.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace colour {
namespace {

// Runs one translator over a sequence of codes and returns the escape each
// produced, as the copy loop would see them.
std::vector<std::string> Escapes(const std::vector<std::string>& codes,
                                 Translator* seen = nullptr) {
  Translator t;
  std::vector<std::string> escapes;
  for (const std::string& code : codes) {
    t.ParsePipeCode(code[0], code[1]);
    t.EscapeForColour();
    escapes.push_back(t.EscapeText.str());
  }
  if (seen) *seen = t;
  return escapes;
}

TEST(EscapeTable, EveryCodeSelectsItsOwnEscape) {
  const char* expected[] = {
      "[0;30m", "[0;34m",   "[0;32m",   "[0;36m",   "[0;31m",   "[0;35m",   "[0;33m",   "[0;1;37m",
      "[0;37m", "[0;1;34m", "[0;1;32m", "[0;1;36m", "[0;1;31m", "[0;1;35m", "[0;1;33m", nullptr,
      "[40m",   "[44m",     "[42m",     "[46m",     "[41m",     "[45m",     "[43m",     "[47m",
  };
  for (int i = 0; i < kEscapeTableSize; ++i) {
    if (!expected[i]) continue;
    char code[3];
    std::snprintf(code, sizeof code, "%02d", i);
    EXPECT_EQ(Escapes({code}).front(), std::string("\x1b") + expected[i]) << "|" << code;
  }
}

TEST(Translator, CarriesItsStateFromCodeToCode) {
  struct Case {
    const char* what;
    std::vector<std::string> codes;
    std::vector<std::string> escapes;
    const char* code_text;
    int index;
  } cases[] = {
      {"15 repeats the colour before it", {"07", "15"}, {"\x1b[0;1;37m", "\x1b[0;1;37m"}, "15", 7},
      {"unknown first code is black", {"x7"}, {"\x1b[0;30m"}, "7", 0},
      {"first byte 3 keeps old text and grows it",
       {"05", "35", "12"},
       {"\x1b[0;35m", "\x1b[0;35m", "\x1b[0;1;31m"},
       "12",
       12},
      {"letter second byte drops", {"14", "1a"}, {"\x1b[0;1;33m", "\x1b[0;1;33m"}, "1", 14},
      {"letters never match", {"ab"}, {"\x1b[0;30m"}, "", 0},
      {"24 and up do not exist",
       {"23", "24", "29"},
       {"\x1b[47m", "\x1b[47m", "\x1b[47m"},
       "29",
       23},
      {"a kept text can match again", {"1x", "x4"}, {"\x1b[0;30m", "\x1b[0;1;33m"}, "14", 14},
      {"first byte kept, digit appended twice",
       {"2x", "x3", "x3"},
       {"\x1b[0;30m", "\x1b[47m", "\x1b[47m"},
       "233",
       23},
      {"end of text bytes are neither", {"\x1a\x1a"}, {"\x1b[0;30m"}, "", 0},
      {"line break bytes are neither", {"07", "\r\n"}, {"\x1b[0;1;37m", "\x1b[0;1;37m"}, "07", 7},
  };
  for (const Case& c : cases) {
    Translator t;
    EXPECT_EQ(Escapes(c.codes, &t), c.escapes) << c.what;
    EXPECT_EQ(t.CodeText.str(), c.code_text) << c.what;
    EXPECT_EQ(t.ColourIndex, c.index) << c.what;
  }
}

TEST(Translator, CodeTextStopsGrowingAt255Bytes) {
  Translator t;
  t.ParsePipeCode('0', '5');
  for (int i = 0; i < 300; ++i) t.ParsePipeCode('x', '9');
  EXPECT_EQ(t.CodeText.size(), 255u);
  EXPECT_EQ(t.ColourIndex, 5);
  t.ParsePipeCode('1', '0');
  EXPECT_EQ(t.ColourIndex, 10);
}

}  // namespace
}  // namespace colour
