// huemark-check on boards that only POSIX can build: modes, links, FIFOs,
// other users' files and shared directories. Each is held against what a
// run of huemark does on the same board.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <sstream>

#include "support/board.h"

namespace check {
namespace {

using e2e::Describe;
using e2e::Invocation;
using e2e::Outcome;

// Another account's id, for files that are not the board user's.
constexpr uid_t kOtherUser = 65534;

// Who may build a board of the table below.
enum class Account {
  kAny,
  kRoot,     // gives files to another account
  kNotRoot,  // takes a permission away, which root passes by
};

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
  // A case may have left the directory closed to its owner.
  void Fresh() {
    chmod(dir_.path().c_str(), 0700);
    BoardTest::Fresh();
  }
  void CheckBoards(Account account);
  // Each file's bytes or, for one this user may not read, its size, mode
  // and time of change: what the check must leave as it was.
  std::map<std::string, std::string> Board() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : testing_support::FileNamesIn(dir_.path())) {
      std::string path = Path(name);
      if (access(path.c_str(), R_OK) == 0) {
        files[name] = testing_support::ReadFile(path);
        continue;
      }
      struct stat st = {};
      stat(path.c_str(), &st);
      files[name] = "unreadable: " + std::to_string(st.st_size) + " bytes, mode " +
                    std::to_string(st.st_mode) + ", changed " + std::to_string(st.st_mtim.tv_sec) +
                    "." + std::to_string(st.st_mtim.tv_nsec);
    }
    return files;
  }
  Outcome Check(std::vector<std::string> args) {
    Invocation in;
    in.cwd = dir_.path();
    in.args = std::move(args);
    return testing_support::RunBinary(testing_support::BuiltProgram("huemark-check"), in);
  }
};

// A board, what the check says of it and what a run on it does.
struct BoardCase {
  const char* name;
  std::function<void(CheckBoardPosixTest&)> build;
  int status;                       // of the check
  std::string expected;             // a part of one line of its report
  int run_status;                   // of huemark on the same board
  Account account = Account::kAny;  // who can build the board
};

const std::vector<BoardCase>& BoardCases() {
  static const std::vector<BoardCase> cases = {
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
       1, "problem: Huemark.lck is another user's file", 5, Account::kRoot},
      {"another user's Tempmsg.$$$ in a sticky directory, which root may remove",
       [](CheckBoardPosixTest& t) {
         t.Write("Tempmsg.$$$", "old", 0600);
         ASSERT_EQ(chown(t.Path("Tempmsg.$$$").c_str(), kOtherUser, kOtherUser), 0);
         ASSERT_EQ(chown(t.Dir().c_str(), kOtherUser, kOtherUser), 0);
         chmod(t.Dir().c_str(), 01777);
       },
       0,
       "note: a Tempmsg.$$$ is left from an earlier run (another user's): the next run removes it",
       0, Account::kRoot},
      {"a message that is the lock under another name",
       [](CheckBoardPosixTest& t) {
         std::remove(t.Path("input.msg").c_str());
         t.Write("Huemark.lck", "Hi\r\n", 0600);
         ASSERT_EQ(symlink("Huemark.lck", t.Path("input.msg").c_str()), 0);
       },
       1, "problem: the message file input.msg is Huemark.lck under another name", 5},
      {"a message that is Tempmsg.$$$ under another name",
       [](CheckBoardPosixTest& t) {
         std::remove(t.Path("input.msg").c_str());
         t.Write("Tempmsg.$$$", "Hi\r\n", 0600);
         ASSERT_EQ(link(t.Path("Tempmsg.$$$").c_str(), t.Path("input.msg").c_str()), 0);
       },
       1, "problem: the message file input.msg is Tempmsg.$$$ under another name", 5},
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
       "problem: this user cannot make or remove files in the working directory", 5,
       Account::kNotRoot},
      {"an unreadable taglines file",
       [](CheckBoardPosixTest& t) { t.Write("Taglines.Txt", "x\r\n", 0200); }, 1,
       "problem: cannot read the taglines file Taglines.Txt: access denied (code 5): every run "
       "ends with \"Runtime error 005 at 0000:0000.\" after the copy",
       5, Account::kNotRoot},
      {"an unreadable chain file",
       [](CheckBoardPosixTest& t) { t.Write("chain.txt", "1\r\n2\r\n3\r\n", 0200); }, 1,
       "problem: cannot read the chain file chain.txt: access denied (code 5): every run ends "
       "with \"Runtime error 005 at 0000:0000.\" after the message has been replaced",
       5, Account::kNotRoot},
  };
  return cases;
}

// Each board of the table that `account` builds, checked, then run on.
void CheckBoardPosixTest::CheckBoards(Account account) {
  int boards = 0;
  for (const BoardCase& c : BoardCases()) {
    if (c.account != account) continue;
    ++boards;
    SCOPED_TRACE(c.name);
    Fresh();
    c.build(*this);
    std::map<std::string, std::string> before = Board();
    struct stat dir_before;
    ASSERT_EQ(stat(dir_.path().c_str(), &dir_before), 0);
    Outcome r = Check({"settings.txt", "input.msg"});
    EXPECT_TRUE(r.exited) << Describe(r);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
    EXPECT_EQ(Board(), before);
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
  EXPECT_GT(boards, 0) << "no board of the table is for this account";
}

TEST_F(CheckBoardPosixTest, NamesWhatIsWrongAndAgreesWithARun) {
  CheckBoards(Account::kAny);
}

// Files of another account: only root can give them away.
TEST_F(CheckBoardPosixTest, NamesAnotherUsersFilesAndAgreesWithARun) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another account";
  CheckBoards(Account::kRoot);
}

// Permissions taken away, which root's own runs pass by.
TEST_F(CheckBoardPosixTest, NamesWhatTheBoardsUserMayNotDoAndAgreesWithARun) {
  if (geteuid() == 0) GTEST_SKIP() << "runs as root, whom no permission stops";
  CheckBoards(Account::kNotRoot);
}

// The mend for a settings file with LF line ends, pasted into a shell as
// the check prints it, writes the board's own settings with CR LF, however
// odd their bytes: quotes, "%", backslashes, controls and bytes beyond
// ASCII, in the lines and in the file's name. Then a run uses them.
TEST_F(CheckBoardPosixTest, TheSettingsMendWritesTheBoardsOwnSettings) {
  const std::string tags = "ta'g%s\\x\xc3\xa9\x1b]0;t\x07";
  const std::string settings = "s\xc3\xa9t'%d.txt";
  testing_support::MakeDir(Path(tags));
  Write(tags + "/Taglines.Txt", "From the odd directory\r\n");
  std::remove(Path("Taglines.Txt").c_str());
  Write(settings, "7\n3\n" + tags + "\n");
  Outcome r = Check({settings});
  ASSERT_EQ(r.status, 1) << r.out;
  // The directory's escape is shown wherever its name is, never sent.
  EXPECT_EQ(r.out.find_first_of("\x1b\x07"), std::string::npos)
      << testing_support::Printable(r.out);
  const std::string lead = "; mend: write it again with CR LF line ends: ";
  size_t at = r.out.find(lead);
  ASSERT_NE(at, std::string::npos) << r.out;
  std::string command = r.out.substr(at + lead.size());
  command = command.substr(0, command.find('\n'));
  // Nothing in it that a terminal would act on.
  for (char c : command) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << testing_support::Printable(command);

  Invocation in;
  in.cwd = Dir();
  in.args = {"-c", command};
  Outcome shell = testing_support::RunBinary("/bin/sh", in);
  ASSERT_EQ(shell.status, 0) << Describe(shell) << command;
  EXPECT_EQ(testing_support::ReadFile(Path(settings)), "7\r\n3\r\n" + tags + "\r\n") << command;
  EXPECT_EQ(Check({settings}).status, 0);
  Outcome run = Huemark({"input.msg", settings});
  ASSERT_EQ(run.status, 0) << Describe(run);
  EXPECT_NE(Read("input.msg").find(e2e::Framed("3", "From the odd directory")), std::string::npos)
      << testing_support::Printable(Read("input.msg"));
}

// As root, the check and the run go through setpriv as an unprivileged
// board user beside another account: what only an account without root's
// powers meets.
TEST(CheckOtherAccountsTest, WhatTheBoardUserCannotDoTheCheckNamesAndTheRunMeets) {
  const char* const setpriv = "/usr/bin/setpriv";
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as one account beside another";
  if (access(setpriv, X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
  constexpr uid_t kBoardUser = 65534;
  constexpr uid_t kSomeoneElse = 65533;
  struct Case {
    const char* name;
    mode_t dir_mode;
    uid_t dir_owner;
    std::function<void(const std::string&)> build;
    std::string expected;
    int run_status;
  };
  auto put = [](const std::string& path, const std::string& bytes, mode_t mode, uid_t owner) {
    testing_support::WriteFile(path, bytes, mode);
    ASSERT_EQ(chown(path.c_str(), owner, owner), 0);
  };
  const Case cases[] = {
      {"another user's Tempmsg.$$$ in a sticky directory", 01777, 0,
       [&](const std::string& dir) { put(dir + "/Tempmsg.$$$", "theirs", 0666, kSomeoneElse); },
       "problem: a Tempmsg.$$$ is in the way (another user's, in a sticky directory)", 5},
      {"another user's Tempmsg.$$$ in the board user's own directory", 0755, kBoardUser,
       [&](const std::string& dir) { put(dir + "/Tempmsg.$$$", "theirs", 0666, kSomeoneElse); },
       "note: a Tempmsg.$$$ is left from an earlier run (another user's): the next run removes it",
       0},
      {"another user's Tempmsg.$$$ in the board user's own sticky directory", 01755, kBoardUser,
       [&](const std::string& dir) { put(dir + "/Tempmsg.$$$", "theirs", 0666, kSomeoneElse); },
       "note: a Tempmsg.$$$ is left from an earlier run (another user's): the next run removes it",
       0},
      {"a working directory the board user cannot write", 0755, 0, [](const std::string&) {},
       "problem: this user cannot make or remove files in the working directory", 5},
      {"a lock its owner may not read", 0755, kBoardUser,
       [&](const std::string& dir) { put(dir + "/Huemark.lck", "", 0000, kBoardUser); },
       "problem: Huemark.lck is a file its owner may not read: every run ends with \"Runtime "
       "error 005 at 0000:0000.\" before the message is touched; mend: chmod 600 Huemark.lck",
       5},
      {"a taglines file the board user cannot read", 0755, kBoardUser,
       [&](const std::string& dir) { put(dir + "/Taglines.Txt", "x\r\n", 0600, kSomeoneElse); },
       "problem: cannot read the taglines file Taglines.Txt: access denied (code 5)", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir top;
    chmod(top.path().c_str(), 0711);
    std::string dir = top.path() + "/board";
    testing_support::MakeDir(dir);
    put(dir + "/settings.txt", "0\r\n5\r\n.\r\n", 0644, kBoardUser);
    put(dir + "/Taglines.Txt", "Only tagline\r\n", 0644, kBoardUser);
    put(dir + "/input.msg", "Hi\r\n", 0644, kBoardUser);
    c.build(dir);
    ASSERT_EQ(chown(dir.c_str(), c.dir_owner, c.dir_owner), 0);
    ASSERT_EQ(chmod(dir.c_str(), c.dir_mode), 0);
    auto run_as_board_user = [&](std::vector<std::string> argv) {
      Invocation in;
      in.cwd = dir;
      in.args = {"--reuid=" + std::to_string(kBoardUser), "--regid=" + std::to_string(kBoardUser),
                 "--clear-groups"};
      in.args.insert(in.args.end(), argv.begin(), argv.end());
      return testing_support::RunBinary(setpriv, in);
    };
    std::map<std::string, std::string> before = testing_support::FilesIn(dir);
    Outcome check = run_as_board_user(
        {testing_support::BuiltProgram("huemark-check"), "settings.txt", "input.msg"});
    EXPECT_EQ(check.status, c.run_status == 0 ? 0 : 1) << check.out;
    EXPECT_NE(check.out.find(c.expected), std::string::npos) << check.out;
    EXPECT_EQ(testing_support::FilesIn(dir), before);
    Outcome run = run_as_board_user({e2e::HuemarkBinary(), "input.msg", "settings.txt"});
    EXPECT_EQ(run.status, c.run_status) << Describe(run);
    chmod(dir.c_str(), 0700);
  }
}

}  // namespace
}  // namespace check
