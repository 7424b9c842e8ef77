#include "dos/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dos {
namespace {

using Words = std::vector<std::string>;

TEST(SplitCommandTail, Cases) {
  const std::string long_word(400, 'w');
  struct Case {
    const char* what;
    std::string tail;
    Words words;
  } cases[] = {
      {"empty", "", {}},
      {"blanks only", "   \t ", {}},
      {"one word", "msg.txt", {"msg.txt"}},
      {"leading blanks and several between",
       "   /bbs/input.msg    huemark.ini",
       {"/bbs/input.msg", "huemark.ini"}},
      {"trailing blanks", "a b   ", {"a", "b"}},
      {"tab separates", "a\tb", {"a", "b"}},
      {"every control byte separates",
       std::string("a\x01"
                   "b\x1f"
                   "c\r\nd\x1a"
                   "e\x1b"
                   "f",
                   12),
       {"a", "b", "c", "d", "e", "f"}},
      {"zero byte separates", std::string("a\0b", 3), {"a", "b"}},
      {"quotes are word bytes", "\"my file.txt\" x", {"\"my", "file.txt\"", "x"}},
      {"single quotes and backslashes too", "'a b' c\\ d", {"'a", "b'", "c\\", "d"}},
      {"bytes from 128 up are word bytes", "\x80\xff \xa0x", {"\x80\xff", "\xa0x"}},
      {"byte 127 is a word byte",
       "a\x7f"
       "b",
       {"a\x7f"
        "b"}},
      {"byte 33 is a word byte", "!a!", {"!a!"}},
      {"a 400-byte word is not cut", long_word + " z", {long_word, "z"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandTail(c.tail), c.words) << c.what;
}

TEST(CommandArgument, JoinsTheArgumentsAndSplitsThemAgain) {
  const std::string long_word(400, 'w');
  struct Case {
    const char* what;
    std::vector<const char*> argv;  // after the program's name
    Words words;
  } cases[] = {
      {"no arguments", {}, {}},
      {"two arguments", {"/bbs/input.msg", "huemark.ini"}, {"/bbs/input.msg", "huemark.ini"}},
      {"an argument with a blank becomes two words", {"my file.txt", "x"}, {"my", "file.txt", "x"}},
      {"leading and doubled blanks inside arguments", {"  a", "b  ", "  c  "}, {"a", "b", "c"}},
      {"empty arguments vanish", {"", "a", "", "", "b", ""}, {"a", "b"}},
      {"tab inside an argument", {"a\tb"}, {"a", "b"}},
      {"quotes kept", {"\"q\""}, {"\"q\""}},
      {"high bytes kept", {"\xe4\xf6"}, {"\xe4\xf6"}},
      {"long words kept whole", {long_word.c_str(), "y"}, {long_word, "y"}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"huemark"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    SetCommandLine(static_cast<int>(argv.size()), argv.data());
    for (size_t i = 0; i < c.words.size(); ++i)
      EXPECT_EQ(CommandArgument(static_cast<int>(i + 1)), c.words[i])
          << c.what << ", word " << i + 1;
    // Past the last word: empty.
    for (size_t n = c.words.size() + 1; n <= c.words.size() + 3; ++n)
      EXPECT_EQ(CommandArgument(static_cast<int>(n)), "") << c.what << ", word " << n;
  }
}

TEST(CommandArgument, ThirdArgumentOfTwoWordsIsEmpty) {
  const char* argv[] = {"huemark", "   /bbs/input.msg", "   huemark.ini  "};
  SetCommandLine(3, argv);
  EXPECT_EQ(CommandArgument(1), "/bbs/input.msg");
  EXPECT_EQ(CommandArgument(2), "huemark.ini");
  EXPECT_EQ(CommandArgument(3), "");
}

TEST(CommandArgument, ProgramNameIsNeverAWord) {
  const char* argv[] = {"/usr/bin/huemark"};
  SetCommandLine(1, argv);
  EXPECT_EQ(CommandArgument(1), "");
}

// A Windows command line holds the program's name too; the tail is what
// follows it, quotes and all.
TEST(CommandTailOf, TakesTheProgramNameOff) {
  struct Case {
    const char* what;
    std::string line;
    std::string tail;
  } cases[] = {
      {"a plain name", "huemark.exe C:\\BBS\\input.msg x.ini", " C:\\BBS\\input.msg x.ini"},
      {"a quoted name with a blank", "\"C:\\Program Files\\huemark.exe\" input.msg", " input.msg"},
      {"a quoted name runs to its closing quote", "\"C:\\a\"b.exe c", "b.exe c"},
      {"a tab ends a plain name", "huemark\tinput.msg", "\tinput.msg"},
      {"the name alone", "huemark.exe", ""},
      {"an unclosed quote takes the whole line", "\"huemark.exe input.msg", ""},
      {"an empty line", "", ""},
      {"quotes in the tail are kept", "huemark \"my msg\" 'x'", " \"my msg\" 'x'"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandTailOf(c.line), c.tail) << c.what;
}

TEST(CommandArgument, FromACommandTailQuotesAreWordBytes) {
  SetCommandTail(CommandTailOf("\"C:\\BBS\\huemark.exe\"  \"C:\\My Board\\input.msg\" set.ini"));
  EXPECT_EQ(CommandArgument(1), "\"C:\\My");
  EXPECT_EQ(CommandArgument(2), "Board\\input.msg\"");
  EXPECT_EQ(CommandArgument(3), "set.ini");
  EXPECT_EQ(CommandArgument(4), "");
}

}  // namespace
}  // namespace dos
