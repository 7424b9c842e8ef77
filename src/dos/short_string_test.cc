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

TEST(ShortString, CaseIsFoldedForTheLettersAToZAlone) {
  struct Case {
    std::string_view a, b;
    bool same;
  } cases[] = {
      {"Taglines.Txt", "TAGLINES.TXT", true},
      {"chain.txt", "Chain.TXT", true},
      {"", "", true},
      {"chain.txt", "chain.txt ", false},
      {"a", "b", false},
      // One bit apart, as a letter and its other case are, yet no letters.
      {"@[\\]^", "`{|}~", false},
      {"\xe4", "\xc4", false},  // above 127: as they are
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameIgnoringAsciiCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameIgnoringAsciiCase(c.b, c.a), c.same) << c.b << " / " << c.a;
  }
  EXPECT_EQ(AsciiUpper('z'), 'Z');
  EXPECT_EQ(AsciiUpper('Z'), 'Z');
  EXPECT_EQ(AsciiUpper('{'), '{');
  EXPECT_EQ(AsciiUpper('\xe4'), '\xe4');
}

}  // namespace
}  // namespace dos
