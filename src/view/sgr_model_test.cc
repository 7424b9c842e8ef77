#include "view/sgr_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace view {
namespace {

struct SgrCase {
  std::vector<std::string> sequences;  // applied in order
  int foreground;
  int background;
  bool bold;
  bool blink;
};

TEST(SgrModelTest, SequencesGiveColours) {
  const SgrCase cases[] = {
      {{}, kGrey, kBlack, false, false},
      {{"0"}, kGrey, kBlack, false, false},
      {{""}, kGrey, kBlack, false, false},  // ESC[m is a reset
      {{"33"}, kBrown, kBlack, false, false},
      {{"1;33"}, kYellow, kBlack, true, false},
      {{"33;1"}, kYellow, kBlack, true, false},  // bold brightens whatever comes
      {{"0;1;33"}, kYellow, kBlack, true, false},
      {{"1", "34"}, kBrightBlue, kBlack, true, false},
      {{"0;30"}, kBlack, kBlack, false, false},
      {{"1;30"}, kDarkGrey, kBlack, true, false},
      {{"31"}, kRed, kBlack, false, false},
      {{"32"}, kGreen, kBlack, false, false},
      {{"35"}, kMagenta, kBlack, false, false},
      {{"36"}, kCyan, kBlack, false, false},
      {{"37"}, kGrey, kBlack, false, false},
      {{"1;37"}, kWhite, kBlack, true, false},
      {{"40"}, kGrey, kBlack, false, false},
      {{"41"}, kGrey, kRed, false, false},
      {{"44"}, kGrey, kBlue, false, false},
      {{"47"}, kGrey, kGrey, false, false},
      {{"1;44"}, kWhite, kBlue, true, false},  // bold never brightens the background
      {{"0;1;44;37"}, kWhite, kBlue, true, false},
      {{"0;1;5;31"}, kBrightRed, kBlack, true, true},
      {{"5", "25"}, kGrey, kBlack, false, false},
      {{"1;33", "22"}, kBrown, kBlack, false, false},
      {{"1;33", "0"}, kGrey, kBlack, false, false},
      {{"1;33;44", "0;32"}, kGreen, kBlack, false, false},
      {{"1;33;44", "32"}, kBrightGreen, kBlue, true, false},  // no reset: bold and blue stay
      {{"31;42", "39"}, kGrey, kGreen, false, false},
      {{"31;42", "49"}, kRed, kBlack, false, false},
      {{"31;0;32"}, kGreen, kBlack, false, false},   // reset in the middle of a list
      {{"1;31;;32"}, kGreen, kBlack, false, false},  // an empty field is 0
      {{"90"}, kDarkGrey, kBlack, false, false},
      {{"97"}, kWhite, kBlack, false, false},
      {{"94", "22"}, kBrightBlue, kBlack, false, false},  // 9x stays bright without bold
      {{"100"}, kGrey, kDarkGrey, false, false},
      {{"104"}, kGrey, kBrightBlue, false, false},
      {{"107"}, kGrey, kWhite, false, false},
      {{"4;3;31"}, kRed, kBlack, false, false},         // attributes without colour are ignored
      {{"4;7;31"}, kBlack, kRed, false, false},         // reverse video swaps the colours
      {{"1;7;31;44"}, kBlue, kBrightRed, true, false},  // the bright foreground goes behind
      {{"7;31", "27"}, kRed, kBlack, false, false},
      {{"8;31;44"}, kBlue, kBlue, false, false},  // concealed text is the background's colour
      {{"8;31", "28"}, kRed, kBlack, false, false},
      {{"38;5;196;32"}, kGreen, kBlack, false, false},  // 196 is not read as a code
      {{"48;2;1;2;3;45"}, kGrey, kMagenta, false, false},
      {{"99999999999999;34"}, kBlue, kBlack, false, false},
      {{"034"}, kBlue, kBlack, false, false},
  };
  for (const SgrCase& c : cases) {
    std::string name;
    for (const std::string& s : c.sequences) name += "[" + s + "]";
    SCOPED_TRACE(name);
    SgrModel model;
    for (const std::string& s : c.sequences) EXPECT_TRUE(model.Apply(s));
    CellStyle style = model.style();
    EXPECT_EQ(style.foreground, c.foreground);
    EXPECT_EQ(style.background, c.background);
    EXPECT_EQ(style.bold, c.bold);
    EXPECT_EQ(style.blink, c.blink);
  }
}

TEST(SgrModelTest, RejectsListsThatAreNotDigitsAndSemicolons) {
  for (const char* params : {"?25", "1:33", "1;a", " 1", "31 "}) {
    SCOPED_TRACE(params);
    SgrModel model;
    model.Apply("1;32;44");
    CellStyle before = model.style();
    EXPECT_FALSE(model.Apply(params));
    EXPECT_EQ(model.style(), before);
  }
}

TEST(SgrModelTest, ResetRestoresGreyOnBlack) {
  SgrModel model;
  model.Apply("1;5;33;45");
  model.Reset();
  EXPECT_EQ(model.style(), CellStyle());
  EXPECT_EQ(model.style().foreground, kGrey);
  EXPECT_EQ(model.style().background, kBlack);
}

struct RgbCase {
  int colour;
  const char* hex;
};

TEST(SgrModelTest, VgaColoursInAnsiOrder) {
  const RgbCase cases[] = {
      {kBlack, "#000000"},      {kRed, "#aa0000"},           {kGreen, "#00aa00"},
      {kBrown, "#aa5500"},      {kBlue, "#0000aa"},          {kMagenta, "#aa00aa"},
      {kCyan, "#00aaaa"},       {kGrey, "#aaaaaa"},          {kDarkGrey, "#555555"},
      {kBrightRed, "#ff5555"},  {kBrightGreen, "#55ff55"},   {kYellow, "#ffff55"},
      {kBrightBlue, "#5555ff"}, {kBrightMagenta, "#ff55ff"}, {kBrightCyan, "#55ffff"},
      {kWhite, "#ffffff"},
  };
  for (const RgbCase& c : cases) {
    EXPECT_EQ(CssHex(VgaRgb(c.colour)), c.hex) << c.colour;
  }
}

TEST(SgrModelTest, RgbFollowsStyle) {
  SgrModel model;
  model.Apply("0;1;33;44");
  EXPECT_EQ(model.ForegroundRgb(), (Rgb{0xFF, 0xFF, 0x55}));
  EXPECT_EQ(model.BackgroundRgb(), (Rgb{0x00, 0x00, 0xAA}));
}

}  // namespace
}  // namespace view
