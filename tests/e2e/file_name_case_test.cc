// A board copied from DOS spells its files as DOS left them, often in upper
// case. The program finds them whatever their case, preferring the spelling
// it asks for; only the message's own name must hold "input.msg" as it is.
#include <cstdio>

#include "support/board.h"

namespace e2e {
namespace {

class FileNameCaseTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    std::remove(Path("Taglines.Txt").c_str());
    std::remove(Path("chain.txt").c_str());
    testing_support::MakeDir(Path("tags"));
    Write("settings.txt", "0\r\n5\r\ntags\r\n");
    Write("input.msg", "Hi\r\n");
  }
};

TEST_F(FileNameCaseTest, UpperCaseTaglinesAndChainFilesAreFound) {
  Write("tags/TAGLINES.TXT", "Shouted tagline\r\n");
  Write("CHAIN.TXT", "1\r\nSYSOP\r\nUpper Caller\r\n");
  Outcome r = Huemark({"input.msg", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks("Upper Caller"));
  EXPECT_EQ(Read("input.msg"), "\0030Hi\r\0030\n\0030" + Framed("5", "Shouted tagline"));
  EXPECT_EQ(Read("tags/TAGLINES.TXT"), "Shouted tagline\r\n");
  EXPECT_FALSE(Has("Tempmsg.$$$"));
}

#ifndef _WIN32
// POSIX only: a Windows directory cannot hold two names that differ in case
// alone.
TEST_F(FileNameCaseTest, TheExactSpellingWinsWhereBothArePresent) {
  Write("tags/TAGLINES.TXT", "Shouted tagline\r\n");
  Write("tags/Taglines.Txt", "Exact tagline\r\n");
  Write("CHAIN.TXT", "1\r\n2\r\nUpper Caller\r\n");
  Write("chain.txt", "1\r\n2\r\nExact Caller\r\n");
  Outcome r = Huemark({"input.msg", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks("Exact Caller"));
  EXPECT_EQ(Read("input.msg"), "\0030Hi\r\0030\n\0030" + Framed("5", "Exact tagline"));
}
#endif

TEST_F(FileNameCaseTest, InstanceTwoFindsAnUpperCaseChainFileOfItsOwn) {
  Write("CHAIN.TXT", "1\r\n2\r\nInstance one\r\n");
  Write("CHAIN.002", "1\r\n2\r\nInstance two\r\n");
  Write("tags/taglines.txt", "Lower tagline\r\n");
  Invocation in;
  in.env = {"WWIV_INSTANCE=2"};
  Outcome r = Huemark({"input.msg", "settings.txt"}, in);
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks("Instance two"));
}

TEST_F(FileNameCaseTest, TheMessageArgumentStillNeedsInputMsgAsSpelled) {
  Write("INPUT.MSG", "Hi\r\n");
  Write("tags/TAGLINES.TXT", "Shouted tagline\r\n");
  Outcome r = Huemark({"INPUT.MSG", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 2) << Describe(r);
  EXPECT_EQ(Read("INPUT.MSG"), "Hi\r\n");
}

}  // namespace
}  // namespace e2e
