// Names in the board's directory that someone else may have put there: links
// where the temporary file goes, a message that is the temporary file, FIFOs,
// devices and sockets where files are expected, a lock on the directory.
// After each run the exit status, standard output and every name in the
// board's directory (kind, mode, owner, bytes or link target) are compared
// exactly, and whatever a link pointed at outside the board is unchanged.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "support/board.h"

namespace e2e {
namespace {

using testing_support::Printable;
using Entries = std::map<std::string, std::string>;

const std::string kMessage = "Hi |14you\r\n";
const std::string kReplaced = "\0030Hi \x1b[0;1;33myou\r\0030\n\0030" + Framed("5", "Only tagline");
const std::string kTemp = "Tempmsg.$$$";
const std::string kLock = "Huemark.lck";

// A name as it is, links not followed: its kind, permission bits, owner and
// group, and a file's bytes or a link's target.
std::string EntryOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return "missing";
  char mode[16];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  std::string access =
      std::string(mode) + " " + std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
  if (S_ISLNK(st.st_mode)) {
    char target[4096];
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    return "link -> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
  }
  if (S_ISREG(st.st_mode)) {
    std::string links = st.st_nlink == 1 ? "" : " links " + std::to_string(st.st_nlink);
    return "file " + access + links + " " + Printable(testing_support::ReadFile(path));
  }
  if (S_ISFIFO(st.st_mode)) return "fifo " + access;
  if (S_ISSOCK(st.st_mode)) return "socket " + access;
  if (S_ISDIR(st.st_mode)) return "directory " + access;
  return "other " + access;
}

// Every name under `dir`, by its path relative to it; links not followed.
Entries EntriesIn(const std::string& dir) {
  Entries entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    entries[entry.path().lexically_relative(dir).string()] = EntryOf(entry.path().string());
  return entries;
}

// A file as the running user makes it.
std::string OwnFile(const std::string& mode, const std::string& bytes) {
  return "file " + mode + " " + std::to_string(geteuid()) + ":" + std::to_string(getegid()) + " " +
         Printable(bytes);
}

std::string Socket(const std::string& path, int* fd) {
  *fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return "socket path too long";
  std::memcpy(address.sun_path, path.data(), path.size());
  if (bind(*fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0)
    return "bind " + path;
  return "";
}

class HostileFilesTest : public BoardTest {
 public:
  void SetUp() override {
    BoardTest::SetUp();
    Write("input.msg", kMessage);
    testing_support::WriteFile(outside_ / "victim", "someone else's file\r\n", 0644);
  }

  Outcome Run(std::vector<std::string> args = {"input.msg", "settings.txt"}) {
    Invocation in;
    in.timeout = std::chrono::seconds(10);  // a run that waits on a FIFO is a failure
    return Huemark(std::move(args), in);
  }

  void Link(const std::string& target, const std::string& name) {
    ASSERT_EQ(symlink(target.c_str(), Path(name).c_str()), 0) << name;
  }
  void Fifo(const std::string& name) { ASSERT_EQ(mkfifo(Path(name).c_str(), 0644), 0) << name; }
  using BoardTest::Path;
  using BoardTest::Write;

  // What a successful run leaves: the message replaced with its mode, no
  // temporary file, and the directory's lock.
  Entries Replaced(Entries before) const {
    before["input.msg"] = OwnFile("0644", kReplaced);
    before.erase(kTemp);
    before[kLock] = OwnFile("0600", "");
    return before;
  }

  testing_support::TempDir outside_;
};

struct TempCase {
  const char* name;
  std::function<void(HostileFilesTest*)> make;
  bool replaced;  // else refused with code 5 and nothing touched
};

void PrintTo(const TempCase& c, std::ostream* os) {
  *os << c.name;
}

class HostileTempTest : public HostileFilesTest, public ::testing::WithParamInterface<TempCase> {};

TEST_P(HostileTempTest, ANameLeftWhereTheTemporaryFileGoesIsNeverFollowedOrShared) {
  const TempCase& c = GetParam();
  c.make(this);
  Entries before = EntriesIn(dir_.path());
  Entries outside = EntriesIn(outside_.path());
  Outcome r = Run();
  EXPECT_TRUE(r.exited && r.status == (c.replaced ? 0 : 5)) << Describe(r);
  EXPECT_EQ(r.out, kBanner + (c.replaced ? Thanks("Jane Caller") : FailureOutput(5)));
  Entries after = before;
  if (c.replaced) {
    after = Replaced(before);
  } else {
    after[kLock] = OwnFile("0600", "");
  }
  EXPECT_EQ(EntriesIn(dir_.path()), after);
  EXPECT_EQ(EntriesIn(outside_.path()), outside);
  EXPECT_EQ(EntryOf("/dev/null").substr(0, 10), "other 0666");
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileTempTest,
    ::testing::Values(
        TempCase{"LinkToAnotherFile",
                 [](HostileFilesTest* t) { t->Link(t->outside_ / "victim", kTemp); }, true},
        TempCase{"DanglingLink",
                 [](HostileFilesTest* t) { t->Link(t->outside_ / "created", kTemp); }, true},
        TempCase{"LinkToDevNull", [](HostileFilesTest* t) { t->Link("/dev/null", kTemp); }, true},
        TempCase{"LinkToADirectory",
                 [](HostileFilesTest* t) { t->Link(t->outside_.path(), kTemp); }, true},
        TempCase{"LinkToAReadOnlyFile",
                 [](HostileFilesTest* t) {
                   testing_support::WriteFile(t->outside_ / "readonly", "keep\r\n", 0444);
                   t->Link(t->outside_ / "readonly", kTemp);
                 },
                 true},
        TempCase{"Fifo", [](HostileFilesTest* t) { t->Fifo(kTemp); }, true},
        TempCase{"StaleFileOfAnEarlierRun",
                 [](HostileFilesTest* t) { t->Write(kTemp, std::string(5000, 'o'), 0666); }, true},
        // A link is removed by itself, whatever it leads to: the message too.
        TempCase{"LinkToTheMessage", [](HostileFilesTest* t) { t->Link("input.msg", kTemp); },
                 true},
        TempCase{"HardLinkOfTheMessage",
                 [](HostileFilesTest* t) {
                   ASSERT_EQ(link(t->Path("input.msg").c_str(), t->Path(kTemp).c_str()), 0);
                 },
                 false},
        TempCase{"LinkToALinkToTheMessage",
                 [](HostileFilesTest* t) {
                   t->Link(t->Path("input.msg"), "via");
                   t->Link("via", kTemp);
                 },
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostileFilesTest, AMessagePathThatLeadsToTheTemporaryOrTheLockFileIsLeftAlone) {
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string message;
    bool lock_made;  // the lock is made before the test that stops the run
  } cases[] = {
      {"the temporary file", [&] { Write(kTemp, kMessage); }, "input.msg.d/../" + kTemp, true},
      {"the lock file", [&] { Write(kLock, kMessage, 0600); }, "input.msg.d/../" + kLock, false},
      {"a link to the lock file",
       [&] {
         Write(kLock, kMessage, 0600);
         Link(kLock, "lock.input.msg");
       },
       "lock.input.msg", false},
      // Opening the lock makes it private: a lock others may read is left
      // so, the run ending before it opens the lock.
      {"a link to a lock file others may read",
       [&] {
         Write(kLock, kMessage, 0644);
         Link(kLock, "lock.input.msg");
       },
       "lock.input.msg", false},
  };
  testing_support::MakeDir(Path("input.msg.d"));
  for (const Case& c : cases) {
    for (const char* name : {kTemp.c_str(), kLock.c_str(), "lock.input.msg"})
      unlink(Path(name).c_str());
    c.make();
    Entries before = EntriesIn(dir_.path());
    Outcome r = Run({c.message, "settings.txt"});
    EXPECT_TRUE(r.exited && r.status == 5) << c.what << ": " << Describe(r);
    EXPECT_EQ(r.out, kBanner + FailureOutput(5)) << c.what;
    if (c.lock_made) before[kLock] = OwnFile("0600", "");
    EXPECT_EQ(EntriesIn(dir_.path()), before) << c.what;
  }
}

// A file mounted on Tempmsg.$$$ cannot be removed: the run ends with code 5,
// as for any Tempmsg.$$$ that is not the board's to remove.
TEST_F(HostileFilesTest, ATemporaryFileThatIsAMountPointGivesCode5) {
  Write(kTemp, "");
  testing_support::WriteFile(outside_ / "mounted", "mounted\r\n", 0644);
  if (mount((outside_ / "mounted").c_str(), Path(kTemp).c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot bind-mount a file here: " << std::strerror(errno);
  Outcome r = Run();
  umount2(Path(kTemp).c_str(), MNT_DETACH);
  EXPECT_TRUE(r.exited && r.status == 5) << Describe(r);
  EXPECT_EQ(r.out, kBanner + FailureOutput(5));
  EXPECT_EQ(Read("input.msg"), kMessage);
  EXPECT_EQ(testing_support::ReadFile(outside_ / "mounted"), "mounted\r\n");
}

TEST_F(HostileFilesTest, AMessageThatIsALinkToAReadOnlyFileIsNotReplaced) {
  testing_support::WriteFile(outside_ / "readonly.msg", kMessage, 0444);
  unlink(Path("input.msg").c_str());
  Link(outside_ / "readonly.msg", "input.msg");
  Entries before = EntriesIn(dir_.path());
  Entries outside = EntriesIn(outside_.path());
  Outcome r = Run();
  EXPECT_TRUE(r.exited && r.status == 5) << Describe(r);
  EXPECT_EQ(r.out, kBanner + FailureOutput(5));
  // The text waits in the temporary file, private to the board's user.
  before[kTemp] = OwnFile("0600", kReplaced);
  before[kLock] = OwnFile("0600", "");
  EXPECT_EQ(EntriesIn(dir_.path()), before);
  EXPECT_EQ(EntriesIn(outside_.path()), outside);
}

TEST_F(HostileFilesTest, AMessageThatIsNoFileIsRefusedBeforeAnythingIsMade) {
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a FIFO", [&] { Fifo("input.msg"); }},
      {"a link to /dev/null", [&] { Link("/dev/null", "input.msg"); }},
      {"a link to a directory", [&] { Link(outside_.path(), "input.msg"); }},
  };
  for (const Case& c : cases) {
    unlink(Path("input.msg").c_str());
    c.make();
    Entries before = EntriesIn(dir_.path());
    Outcome r = Run();
    EXPECT_TRUE(r.exited && r.status == 5) << c.what << ": " << Describe(r);
    EXPECT_EQ(r.out, kBanner + FailureOutput(5)) << c.what;
    EXPECT_EQ(EntriesIn(dir_.path()), before) << c.what;
  }
  unlink(Path("input.msg").c_str());
  int fd = -1;
  ASSERT_EQ(Socket(Path("input.msg"), &fd), "");
  Entries before = EntriesIn(dir_.path());
  Outcome r = Run();
  close(fd);
  EXPECT_TRUE(r.exited && r.status == 5) << "a socket: " << Describe(r);
  EXPECT_EQ(r.out, kBanner + FailureOutput(5));
  EXPECT_EQ(EntriesIn(dir_.path()), before);
}

TEST_F(HostileFilesTest, AChainFileThatIsAFifoGivesNoNameAndTheRunEndsNormally) {
  unlink(Path("chain.txt").c_str());
  Fifo("chain.txt");
  Entries before = EntriesIn(dir_.path());
  Outcome r = Run();
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks(""));
  EXPECT_EQ(EntriesIn(dir_.path()), Replaced(before));
}

TEST_F(HostileFilesTest, ATaglinesFileThatIsAFifoGivesAnEmptyTagline) {
  unlink(Path("Taglines.Txt").c_str());
  Fifo("Taglines.Txt");
  Entries before = EntriesIn(dir_.path());
  Outcome r = Run();
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks("Jane Caller"));
  Entries after = Replaced(before);
  after["input.msg"] = OwnFile("0644", "\0030Hi \x1b[0;1;33myou\r\0030\n\0030" + Framed("5", ""));
  EXPECT_EQ(EntriesIn(dir_.path()), after);
}

TEST_F(HostileFilesTest, ALockOnTheDirectoryItselfHoldsNoRunUp) {
  // As any account that may read the directory could take.
  int fd = open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  Entries before = EntriesIn(dir_.path());
  Outcome r = Run();
  close(fd);
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks("Jane Caller"));
  EXPECT_EQ(EntriesIn(dir_.path()), Replaced(before));
}

TEST_F(HostileFilesTest, ALockFileThatIsNotTheBoardUsersOwnIsRefused) {
  struct Case {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"a link to another file", [&] { Link(outside_ / "victim", kLock); }},
      {"a dangling link", [&] { Link(outside_ / "created", kLock); }},
      {"a FIFO", [&] { Fifo(kLock); }},
      {"a second name of another file",
       [&] { ASSERT_EQ(link((outside_ / "victim").c_str(), Path(kLock).c_str()), 0); }},
  };
  for (const Case& c : cases) {
    c.make();
    Entries before = EntriesIn(dir_.path());
    Entries outside = EntriesIn(outside_.path());
    Outcome r = Run();
    EXPECT_TRUE(r.exited && r.status == 5) << c.what << ": " << Describe(r);
    EXPECT_EQ(r.out, kBanner + FailureOutput(5)) << c.what;
    EXPECT_EQ(EntriesIn(dir_.path()), before) << c.what;
    EXPECT_EQ(EntriesIn(outside_.path()), outside) << c.what;
    unlink(Path(kLock).c_str());
  }
  // One of the board user's own, left open to others: made private again.
  Write(kLock, "", 0666);
  Entries before = EntriesIn(dir_.path());
  Outcome r = Run();
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(EntriesIn(dir_.path()), Replaced(before));
}

TEST_F(HostileFilesTest, TheTemporaryFileIsPrivateWhileItHoldsTheTextAndWhenLeftBehind) {
  // Taglines missing: the run stops with an empty one.
  unlink(Path("Taglines.Txt").c_str());
  Write("settings.txt", "0\r\n5\r\nnowhere\r\n");
  Invocation in;
  in.stdin_bytes = "\r\n";
  Outcome r = Huemark({"input.msg", "settings.txt"}, in);
  EXPECT_TRUE(r.exited && r.status == 3) << Describe(r);
  EXPECT_EQ(EntryOf(Path(kTemp)), OwnFile("0600", ""));
}

}  // namespace
}  // namespace e2e
