// The thanks line: which chain file names the caller, and where it is found.
#include <unistd.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/un.h>
#endif

#include "support/board.h"

namespace e2e {
namespace {

// Windows finds environment names in any case, as it keeps them; POSIX
// keeps the DOS rule, under which only the upper-case name is found.
#ifdef _WIN32
constexpr bool kNamesInAnyCase = true;
#else
constexpr bool kNamesInAnyCase = false;
#endif

class CallerNameTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    unlink(Path("chain.txt").c_str());
    Write("input.msg", "m");
  }
  Outcome Thank(std::vector<std::string> env) {
    Invocation in;
    in.env = std::move(env);
    return Huemark({"input.msg", "settings.txt"}, in);
  }
};

TEST_F(CallerNameTest, HostInstanceTwoReadsItsOwnChainFile) {
  Write("chain.txt", "1\r\n2\r\nFrom txt\r\n");
  Write("chain.002", "1\r\n2\r\nFrom 002\r\n");
  struct Case {
    std::vector<std::string> env;
    const char* name;
  } cases[] = {
      {{"WWIV_INSTANCE=2"}, "From 002"},
      {{"WWIV_INSTANCE=02"}, "From txt"},
      {{"WWIV_INSTANCE=2 "}, "From txt"},
      {{"WWIV_INSTANCE=1"}, "From txt"},
      {{"WWIV_INSTANCE="}, "From txt"},
      {{}, "From txt"},
      {{"wwiv_instance=2"}, kNamesInAnyCase ? "From 002" : "From txt"},
      {{"WWIV_INSTANCE=3", "WWIV_INSTANCE=2"}, "From txt"},  // the first entry counts
      {{"WWIV_INSTANCEX=2", "WWIV_INSTANCE=2"}, "From 002"},
  };
  for (const Case& c : cases) {
    Outcome r = Thank(c.env);
    EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
    EXPECT_EQ(r.out, kBanner + Thanks(c.name)) << (c.env.empty() ? "(unset)" : c.env.back());
  }
}

TEST_F(CallerNameTest, ChainFileIsLookedForHereFirstThenAlongPath) {
  testing_support::MakeDir(Path("bin1"));
  testing_support::MakeDir(Path("bin2"));
  Write("bin2/chain.txt", "1\r\n2\r\nOn path\r\n");
  std::string path =
      "PATH=" + Path("nowhere") + kListSeparator + Path("bin1") + kListSeparator + Path("bin2/");
  Outcome r = Thank({path});
  EXPECT_EQ(r.out, kBanner + Thanks("On path")) << Describe(r);

  // A mixed-case entry is the PATH the program asks for only on Windows.
  r = Thank({"Path=" + Path("bin2")});
  EXPECT_EQ(r.out, kBanner + Thanks(kNamesInAnyCase ? "On path" : "")) << Describe(r);

  Write("chain.txt", "1\r\n2\r\nRight here\r\n");
  r = Thank({path});
  EXPECT_EQ(r.out, kBanner + Thanks("Right here")) << Describe(r);
}

TEST_F(CallerNameTest, ShortOrOddChainFilesGiveWhatLineThreeHolds) {
  struct Case {
    std::string chain;
    std::string name;
  } cases[] = {
      {"1\r\n2\r\n", ""},
      {"", ""},
      {"1\r\n2\r\n\r\nafter\r\n", ""},
      {"1\r\n2\r\nNo line end", "No line end"},
      {"1\n2\n3\n", ""},  // LF-only: all of it is line one
      {"1\r\n2\r\n" + std::string(300, 'n') + "\r\n", std::string(255, 'n')},
  };
  for (const Case& c : cases) {
    Write("chain.txt", c.chain);
    Outcome r = Thank({});
    EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
    EXPECT_EQ(r.out, kBanner + Thanks(c.name)) << c.chain;
  }
}

TEST_F(CallerNameTest, ADirectoryNamedLikeTheChainFileIsNoChainFile) {
  testing_support::MakeDir(Path("chain.txt"));
  Outcome r = Thank({});
  EXPECT_EQ(r.out, kBanner + Thanks("")) << Describe(r);
}

#ifndef _WIN32
// POSIX only: a socket in the directory. On Windows a chain file another
// program holds without sharing is the name that cannot be opened: see
// windows/.
TEST_F(CallerNameTest, AChainFileThatCannotBeOpenedFailsAfterTheOpeningWords) {
  // A socket exists and is no directory, so it is found, but cannot be
  // opened by anyone, root included: access denied.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::string sock = Path("chain.txt");
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr), 0);
  Outcome r = Thank({});
  close(fd);
  EXPECT_TRUE(r.exited && r.status == 5) << Describe(r);
  EXPECT_EQ(r.out, kBanner + "\0037Thanks\0032 Runtime error 005 at 0000:0000.\r\n");
  EXPECT_EQ(Read("input.msg"), "\0030m" + Framed("5", "Only tagline"));
}

#endif

}  // namespace
}  // namespace e2e
