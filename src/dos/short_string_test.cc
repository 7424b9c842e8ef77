#include "dos/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace dos {
namespace {

TEST(ShortString, KeepsTheFirst255BytesOfWhatIsAssignedOrAppended) {
  EXPECT_EQ(ShortString(std::string(300, 'a')).size(), 255u);
  ShortString s(std::string(200, 'x'));
  s.Append(std::string(100, 'y'));
  EXPECT_EQ(s.str(), std::string(200, 'x') + std::string(55, 'y'));
  s.Append('z');
  EXPECT_EQ(s.size(), 255u);
  EXPECT_EQ(s[254], 'y');
}

TEST(ShortString, HoldsAnyByte) {
  std::string bytes("\0\x03\r\x1a\x1b\xff", 6);
  EXPECT_EQ(ShortString(bytes).str(), bytes);
}

TEST(ShortString, ComparesLengthAndBytes) {
  EXPECT_EQ(ShortString("ab"), ShortString("ab"));
  EXPECT_FALSE(ShortString("ab") == ShortString("aB"));
  EXPECT_FALSE(ShortString("ab") == ShortString(std::string_view("ab\0", 3)));
}

TEST(ShortString, SearchIsCaseSensitiveAndNeverFindsAnEmptyNeedle) {
  struct Case {
    const char* haystack;
    const char* needle;
    bool found;
  } cases[] = {
      {"C:/BBS/INPUT.MSG", "input.msg", false},
      {"/bbs/input.msg", "input.msg", true},
      {"input.msg.bak", "input.msg", true},
      {"xinput.ms", "input.msg", false},
      {"anything", "", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContainsText(c.haystack, c.needle), c.found) << c.haystack << " / " << c.needle;
    EXPECT_EQ(ContainsText(ShortString(c.haystack).view(), c.needle), c.found) << c.haystack;
  }
}

}  // namespace
}  // namespace dos
