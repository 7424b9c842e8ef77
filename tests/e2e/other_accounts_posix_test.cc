// The board's user beside other accounts of the same machine: a temporary
// file another account left, a sticky shared directory, a directory the
// board's user may write and search but not read, and a lock no other
// account can take. The program runs as an unprivileged account: when the
// tests run as root it is started through setpriv as another user; cases
// that need two accounts are skipped otherwise.
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/board.h"

namespace e2e {
namespace {

using testing_support::Printable;

constexpr uid_t kBoardUser = 65534;  // the board runs as this account
constexpr uid_t kOtherUser = 65533;  // someone else on the machine
const char* const kSetpriv = "/usr/bin/setpriv";

bool AsRoot() {
  return geteuid() == 0;
}

// Kind, mode, owner and bytes of each name directly in `dir`.
std::map<std::string, std::string> Listing(const std::string& dir) {
  std::map<std::string, std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    struct stat st;
    std::string path = entry.path().string();
    if (lstat(path.c_str(), &st) != 0) continue;
    char head[64];
    std::snprintf(head, sizeof head, "%s %04o %u:%u", S_ISREG(st.st_mode) ? "file" : "other",
                  static_cast<unsigned>(st.st_mode & 07777), static_cast<unsigned>(st.st_uid),
                  static_cast<unsigned>(st.st_gid));
    std::string& line = names[entry.path().filename().string()];
    line = head;
    if (S_ISREG(st.st_mode)) line += " " + Printable(testing_support::ReadFile(path));
  }
  return names;
}

std::string FileOf(uid_t owner, const std::string& mode, const std::string& bytes) {
  return "file " + mode + " " + std::to_string(owner) + ":" + std::to_string(owner) + " " +
         Printable(bytes);
}

class OtherAccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (AsRoot() && access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
    board_user_ = AsRoot() ? kBoardUser : geteuid();
    // The test's own directory must let the board's user through.
    chmod(top_.path().c_str(), 0711);
    board_ = top_ / "board";
    testing_support::MakeDir(board_);
  }

  // Makes `name` in the board's directory, owned by the board's user.
  void Put(const std::string& name, const std::string& bytes, mode_t mode = 0644,
           uid_t owner = static_cast<uid_t>(-1)) {
    std::string path = board_ + "/" + name;
    testing_support::WriteFile(path, bytes, mode);
    if (AsRoot()) {
      uid_t who = owner == static_cast<uid_t>(-1) ? board_user_ : owner;
      ASSERT_EQ(chown(path.c_str(), who, who), 0);
    }
  }

  void PutBoard() {
    Put("input.msg", "Hi |14you\r\n");
    Put("settings.txt", "0\r\n5\r\n.\r\n");
    Put("Taglines.Txt", "Only tagline\r\n");
  }

  // The board directory's owner and mode, as the case needs them.
  void SetBoardDir(mode_t mode, uid_t owner) {
    if (AsRoot()) {
      ASSERT_EQ(chown(board_.c_str(), owner, owner), 0);
    }
    ASSERT_EQ(chmod(board_.c_str(), mode), 0);
  }

  // `argv` run as `user` (as ourselves when not root) in the board directory.
  Outcome RunAs(uid_t user, std::vector<std::string> argv) {
    Invocation in;
    in.cwd = board_;
    in.timeout = std::chrono::seconds(20);
    if (!AsRoot()) {
      std::string program = argv[0];
      in.args.assign(argv.begin() + 1, argv.end());
      return testing_support::RunBinary(program, in);
    }
    in.args = {"--reuid=" + std::to_string(user), "--regid=" + std::to_string(user),
               "--clear-groups"};
    in.args.insert(in.args.end(), argv.begin(), argv.end());
    return testing_support::RunBinary(kSetpriv, in);
  }
  Outcome Huemark() { return RunAs(board_user_, {HuemarkBinary(), "input.msg", "settings.txt"}); }

  const std::string kReplaced =
      "\0030Hi \x1b[0;1;33myou\r\0030\n\0030" + Framed("5", "Only tagline");

  testing_support::TempDir top_;
  std::string board_;
  uid_t board_user_ = 0;
};

TEST_F(OtherAccountsTest, AnotherUsersTemporaryFileInAStickyDirectoryIsNeitherUsedNorTouched) {
  if (!AsRoot()) GTEST_SKIP() << "needs root, to run the program as one account beside another";
  // A shared directory, as /tmp is: anyone may create, only owners remove.
  SetBoardDir(01777, 0);
  PutBoard();
  Put("Tempmsg.$$$", "the other user's own\r\n", 0666, kOtherUser);
  auto before = Listing(board_);
  Outcome r = Huemark();
  EXPECT_TRUE(r.exited && r.status == 5) << Describe(r);
  EXPECT_EQ(r.out, kBanner + FailureOutput(5));
  before["Huemark.lck"] = FileOf(board_user_, "0600", "");
  EXPECT_EQ(Listing(board_), before);
}

// In a shared directory another account puts a taglines file and a chain
// file where a run looks first: a link to a file only the board's user may
// read, and a file of its own. Neither is read: the taglines come from the
// board's tag directory, and the caller is thanked without a name.
TEST_F(OtherAccountsTest, BoardFilesAnotherAccountPutInASharedDirectoryAreNeverRead) {
  if (!AsRoot()) GTEST_SKIP() << "needs root, to run the program as one account beside another";
  SetBoardDir(01777, 0);
  const std::string secret_dir = top_ / "private";
  testing_support::MakeDir(secret_dir);
  testing_support::WriteFile(secret_dir + "/secret.txt", "the board's secret\r\n", 0600);
  ASSERT_EQ(chown((secret_dir + "/secret.txt").c_str(), kBoardUser, kBoardUser), 0);
  ASSERT_EQ(chown(secret_dir.c_str(), kBoardUser, kBoardUser), 0);
  ASSERT_EQ(chmod(secret_dir.c_str(), 0700), 0);
  const std::string tags = top_ / "tags";
  testing_support::MakeDir(tags);
  testing_support::WriteFile(tags + "/Taglines.Txt", "Only tagline\r\n");
  for (bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link of theirs" : "a file of theirs");
    unlink((board_ + "/Taglines.Txt").c_str());
    unlink((board_ + "/Huemark.lck").c_str());
    Put("input.msg", "Hi |14you\r\n");
    Put("settings.txt", "0\r\n5\r\n" + tags + "\r\n");
    if (link) {
      ASSERT_EQ(symlink((secret_dir + "/secret.txt").c_str(), (board_ + "/Taglines.Txt").c_str()),
                0);
      ASSERT_EQ(lchown((board_ + "/Taglines.Txt").c_str(), kOtherUser, kOtherUser), 0);
    } else {
      Put("Taglines.Txt", "the other account's words\r\n", 0644, kOtherUser);
    }
    Put("chain.txt", "1\r\n2\r\nPlanted Name\r\n", 0644, kOtherUser);
    Outcome r = Huemark();
    EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
    EXPECT_EQ(r.out, kBanner + Thanks(""));
    EXPECT_EQ(testing_support::ReadFile(board_ + "/input.msg"), kReplaced);
  }
}

TEST_F(OtherAccountsTest, AnotherUsersTemporaryFileIsReplacedByOneOfTheBoardUsersOwn) {
  if (!AsRoot()) GTEST_SKIP() << "needs root, to run the program as one account beside another";
  SetBoardDir(0755, kBoardUser);
  PutBoard();
  Put("input.msg", "Hi |14you\r\n", 0600);
  Put("Tempmsg.$$$", "the other user's own\r\n", 0666, kOtherUser);
  auto before = Listing(board_);
  Outcome r = Huemark();
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks(""));
  // The message stays the board user's, and private.
  before["input.msg"] = FileOf(board_user_, "0600", kReplaced);
  before.erase("Tempmsg.$$$");
  before["Huemark.lck"] = FileOf(board_user_, "0600", "");
  EXPECT_EQ(Listing(board_), before);
}

// A lock file of the board user's own that its owner may not open (mode
// 0000) stops every run of an unprivileged board with code 5, touching
// nothing; the README's remedy, chmod 600, lets the next run through.
TEST_F(OtherAccountsTest, ALockFileItsOwnerMayNotReadEndsTheRunWith5UntilItIsMadeReadable) {
  SetBoardDir(0755, board_user_);
  PutBoard();
  Put("Huemark.lck", "", 0000);
  auto before = Listing(board_);
  Outcome r = Huemark();
  EXPECT_TRUE(r.exited && r.status == 5) << Describe(r);
  EXPECT_EQ(r.out, kBanner + FailureOutput(5));
  EXPECT_EQ(Listing(board_), before);
  ASSERT_EQ(chmod((board_ + "/Huemark.lck").c_str(), 0600), 0);
  r = Huemark();
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(Listing(board_)["input.msg"], FileOf(board_user_, "0644", kReplaced));
}

// A lock another account made (a sysop's test run as root, say) stops
// every run of the board's user with code 5, the message untouched; the
// run names the owner in a line before the failure line, and once the lock
// is removed the next run makes the board user's own.
TEST_F(OtherAccountsTest, AnotherAccountsLockIsNamedAndStopsTheBoardUntilItIsRemoved) {
  if (!AsRoot()) GTEST_SKIP() << "needs root, to run the program as one account beside another";
  struct Case {
    const char* what;
    uid_t owner;
    std::string named;
  } cases[] = {
      {"a run as root", 0, "root"},
      {"an account with no name", kOtherUser, "number " + std::to_string(kOtherUser)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.owner == kOtherUser && getpwuid(kOtherUser) != nullptr)
      GTEST_SKIP() << "the account " << kOtherUser << " has a name on this machine";
    SetBoardDir(0755, kBoardUser);
    PutBoard();
    if (c.owner == 0) {
      // The sysop's run as root on a copy of the message makes the lock.
      Put("copy-input.msg", "test\r\n");
      Outcome root = RunAs(0, {HuemarkBinary(), "copy-input.msg", "settings.txt"});
      ASSERT_TRUE(root.exited && root.status == 0) << Describe(root);
      ASSERT_EQ(unlink((board_ + "/copy-input.msg").c_str()), 0);
    } else {
      Put("Huemark.lck", "", 0600, c.owner);
    }
    auto before = Listing(board_);
    ASSERT_EQ(before["Huemark.lck"], FileOf(c.owner, "0600", ""));
    Outcome r = Huemark();
    EXPECT_TRUE(r.exited && r.status == 5) << Describe(r);
    EXPECT_EQ(r.out, kBanner + "Huemark.lck belongs to the account " + c.named +
                         ", not this one: it must be removed, and the board's account then makes "
                         "its own.\r\n" +
                         FailureOutput(5));
    EXPECT_EQ(Listing(board_), before);
    ASSERT_EQ(unlink((board_ + "/Huemark.lck").c_str()), 0);
    r = Huemark();
    EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
    EXPECT_EQ(r.out, kBanner + Thanks(""));
    EXPECT_EQ(Listing(board_)["Huemark.lck"], FileOf(board_user_, "0600", ""));
    EXPECT_EQ(Listing(board_)["input.msg"], FileOf(board_user_, "0644", kReplaced));
  }
}

TEST_F(OtherAccountsTest, AWorkingDirectoryThatMayBeWrittenAndSearchedButNotReadWorks) {
  SetBoardDir(0755, board_user_);
  PutBoard();
  SetBoardDir(0333, board_user_);
  Outcome r = Huemark();
  SetBoardDir(0755, board_user_);  // to look inside
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks(""));
  EXPECT_EQ(Listing(board_), (std::map<std::string, std::string>{
                                 {"Huemark.lck", FileOf(board_user_, "0600", "")},
                                 {"Taglines.Txt", FileOf(board_user_, "0644", "Only tagline\r\n")},
                                 {"input.msg", FileOf(board_user_, "0644", kReplaced)},
                                 {"settings.txt", FileOf(board_user_, "0644", "0\r\n5\r\n.\r\n")},
                             }));
}

TEST_F(OtherAccountsTest, AnAccountThatCannotWriteTheDirectoryCanNeitherTakeTheLockNorStallARun) {
  if (!AsRoot()) GTEST_SKIP() << "needs root, to run the program as one account beside another";
  SetBoardDir(0755, kBoardUser);  // everyone may read and search it
  PutBoard();
  // The other account takes what it can: a lock on the directory itself,
  // and holds it until the test is done.
  int held[2];
  ASSERT_EQ(pipe(held), 0);
  std::fflush(nullptr);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    if (setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
        setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
      _exit(90);
    int fd = open(board_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(91);
    if (write(held[1], "H", 1) != 1) _exit(92);
    pause();
    _exit(0);
  }
  close(held[1]);
  char byte = 0;
  ASSERT_EQ(read(held[0], &byte, 1), 1) << "the other account could not lock the directory";
  close(held[0]);
  Outcome r = Huemark();
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks(""));
  EXPECT_EQ(testing_support::ReadFile(board_ + "/input.msg"), kReplaced);
  // The lock the runs take: flock(1) cannot even open it for the other
  // account; for the board's user it can.
  std::vector<std::string> take = {"/usr/bin/flock", "--nonblock", "--exclusive", "Huemark.lck",
                                   "/bin/true"};
  Outcome other = RunAs(kOtherUser, take);
  EXPECT_TRUE(other.exited && other.status != 0) << Describe(other);
  Outcome own = RunAs(kBoardUser, take);
  EXPECT_TRUE(own.exited && own.status == 0) << Describe(own);
}

}  // namespace
}  // namespace e2e
