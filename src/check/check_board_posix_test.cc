// huemark-check on boards that only POSIX can build: modes, links, FIFOs,
// other users' files and shared directories. Each is held against what a
// run of huemark does on the same board.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>

#include "e2e/board.h"

namespace check {
namespace {

using e2e::Describe;
using e2e::Invocation;
using e2e::Outcome;

// Another account's id, for files that are not the board user's.
constexpr uid_t kOtherUser = 65534;

class CheckBoardPosixTest : public e2e::BoardTest {
 public:
  using BoardTest::Path;
  using BoardTest::Write;
  const std::string& Dir() const { return dir_.path(); }

 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Write("input.msg", "Hi\r\n");
  }
  void Fresh() {
    chmod(dir_.path().c_str(), 0700);
    testing_support::RemoveTree(dir_.path());
    testing_support::MakeDir(dir_.path());
    SetUp();
  }
  Outcome Check(std::vector<std::string> args) {
    Invocation in;
    in.cwd = dir_.path();
    in.args = std::move(args);
    return testing_support::RunBinary(HUEMARK_CHECK_BINARY, in);
  }
};

TEST_F(CheckBoardPosixTest, NamesWhatIsWrongAndAgreesWithARun) {
  bool root = geteuid() == 0;
  struct Case {
    const char* name;
    std::function<void(CheckBoardPosixTest&)> build;
    int status;            // of the check
    std::string expected;  // a part of one line of its report
    int run_status;        // of huemark on the same board
    bool needs_root = false;
    bool not_as_root = false;  // root may read and write whatever it likes
  };
  const Case cases[] = {
      {"a read-only Tempmsg.$$$",
       [](CheckBoardPosixTest& t) { t.Write("Tempmsg.$$$", "old", 0444); }, 1,
       "problem: a Tempmsg.$$$ is in the way (read-only)", 5},
      {"a Tempmsg.$$$ that is a link",
       [](CheckBoardPosixTest& t) {
         t.Write("elsewhere", "keep");
         ASSERT_EQ(symlink("elsewhere", t.Path("Tempmsg.$$$").c_str()), 0);
       },
       0,
       "note: a Tempmsg.$$$ is left from an earlier run (a link): the next run removes it, the "
       "link itself and not the file it names",
       0},
      {"a Huemark.lck that is a link",
       [](CheckBoardPosixTest& t) {
         t.Write("elsewhere", "");
         ASSERT_EQ(symlink("elsewhere", t.Path("Huemark.lck").c_str()), 0);
       },
       1, "problem: Huemark.lck is a link: every run ends with \"Runtime error 005", 5},
      {"a Huemark.lck that is a dangling link",
       [](CheckBoardPosixTest& t) {
         ASSERT_EQ(symlink("nowhere", t.Path("Huemark.lck").c_str()), 0);
       },
       1, "problem: Huemark.lck is a link", 5},
      {"a Huemark.lck that is a FIFO",
       [](CheckBoardPosixTest& t) { ASSERT_EQ(mkfifo(t.Path("Huemark.lck").c_str(), 0600), 0); }, 1,
       "problem: Huemark.lck is no plain file", 5},
      {"a Huemark.lck that is a second name of another file",
       [](CheckBoardPosixTest& t) {
         t.Write("other", "");
         ASSERT_EQ(link(t.Path("other").c_str(), t.Path("Huemark.lck").c_str()), 0);
       },
       1, "problem: Huemark.lck is a second name of another file", 5},
      {"another user's Huemark.lck",
       [](CheckBoardPosixTest& t) {
         t.Write("Huemark.lck", "", 0600);
         ASSERT_EQ(chown(t.Path("Huemark.lck").c_str(), kOtherUser, kOtherUser), 0);
       },
       1, "problem: Huemark.lck is another user's file", 5, true},
      {"a read-only message", [](CheckBoardPosixTest& t) { t.Write("input.msg", "Hi\r\n", 0444); },
       1,
       "problem: the message file input.msg is read-only: a run on it ends with \"Runtime error "
       "005",
       5},
      {"a working directory others may write",
       [](CheckBoardPosixTest& t) { chmod(t.Dir().c_str(), 0777); }, 0,
       "warning: other accounts may write the working directory, and its sticky bit is not set", 0},
      {"a shared working directory with the sticky bit",
       [](CheckBoardPosixTest& t) { chmod(t.Dir().c_str(), 01777); }, 0,
       "No problems found: runs on this board would succeed.", 0},
      {"a working directory the board's user cannot write",
       [](CheckBoardPosixTest& t) { chmod(t.Dir().c_str(), 0555); }, 1,
       "problem: this user cannot make or remove files in the working directory", 5, false, true},
      {"an unreadable taglines file",
       [](CheckBoardPosixTest& t) { t.Write("Taglines.Txt", "x\r\n", 0200); }, 1,
       "problem: cannot read the taglines file Taglines.Txt: access denied (code 5): every run "
       "ends with \"Runtime error 005 at 0000:0000.\" after the copy",
       5, false, true},
      {"an unreadable chain file",
       [](CheckBoardPosixTest& t) { t.Write("chain.txt", "1\r\n2\r\n3\r\n", 0200); }, 1,
       "problem: cannot read the chain file chain.txt: access denied (code 5): every run ends "
       "with \"Runtime error 005 at 0000:0000.\" after the message has been replaced",
       5, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.needs_root && !root) || (c.not_as_root && root)) continue;
    Fresh();
    c.build(*this);
    std::map<std::string, std::string> before = Files();
    struct stat dir_before;
    ASSERT_EQ(stat(dir_.path().c_str(), &dir_before), 0);
    Outcome r = Check({"settings.txt", "input.msg"});
    EXPECT_TRUE(r.exited) << Describe(r);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
    EXPECT_EQ(Files(), before);
    struct stat dir_after;
    ASSERT_EQ(stat(dir_.path().c_str(), &dir_after), 0);
    EXPECT_EQ(dir_after.st_mtim.tv_sec, dir_before.st_mtim.tv_sec);
    EXPECT_EQ(dir_after.st_mtim.tv_nsec, dir_before.st_mtim.tv_nsec) << "a name came or went";
    // What the check foretold, the run does.
    Outcome run = Huemark({"input.msg", "settings.txt"});
    EXPECT_TRUE(run.exited) << Describe(run);
    EXPECT_EQ(run.status, c.run_status) << Describe(run);
  }
  chmod(dir_.path().c_str(), 0700);
}

}  // namespace
}  // namespace check
