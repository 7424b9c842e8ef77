// The operating system's own System, on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dos/failure_code.h"
#include "dos/system.h"
#include "support/access_list.h"
#include "support/child_run.h"
#include "support/scoped_chdir.h"
#include "support/temp_dir.h"

namespace dos {
namespace {

using testing_support::Describe;
using testing_support::Exists;
using testing_support::MakeDir;
using testing_support::ReadFile;
using testing_support::RunCodeInChild;
using testing_support::ScopedChdir;
using testing_support::TempDir;
using testing_support::WriteFile;

System& Os() {
  return OperatingSystem();
}

// The permission bits of the name itself (a link's own); 0 when missing.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A layout with every kind of name the cases need.
class PosixSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "plain.txt", "plain");
    WriteFile(dir_ / "readonly.txt", "read-only", 0444);
    MakeDir(dir_ / "sub");
    socket_ = dir_ / "socket";
    listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socket_.data(), socket_.size());
    ASSERT_EQ(bind(listener_, reinterpret_cast<struct sockaddr*>(&address), sizeof address), 0);
  }
  void TearDown() override { close(listener_); }
  // The access of `from` copied to the new file `to`, and `to`'s status.
  void CopyAccessToNewFile(const std::string& from_path, const std::string& to_path,
                           struct stat* st) {
    int from = -1, to = -1;
    ASSERT_EQ(Os().Open(from_path, OpenMode::kRead, &from), 0);
    ASSERT_EQ(Os().Open(to_path, OpenMode::kCreateNew, &to), 0);
    EXPECT_EQ(Os().CopyAccess(from, to), 0);
    Os().Close(from);
    Os().Close(to);
    ASSERT_EQ(stat(to_path.c_str(), st), 0);
  }
  TempDir dir_;
  std::string socket_;
  int listener_ = -1;
};

TEST_F(PosixSystemTest, OpenCodes) {
  struct Case {
    const char* what;
    std::string path;
    OpenMode mode;
    int code;
  } cases[] = {
      {"read a file", dir_ / "plain.txt", OpenMode::kRead, 0},
      {"read a read-only file", dir_ / "readonly.txt", OpenMode::kRead, 0},
      {"read a missing file", dir_ / "missing", OpenMode::kRead, 2},
      {"read in a missing directory", dir_ / "nodir/x", OpenMode::kRead, 3},
      {"read below a plain file", dir_ / "plain.txt/x", OpenMode::kRead, 3},
      {"read a directory", dir_ / "sub", OpenMode::kRead, 5},
      {"create a new file", dir_ / "new.txt", OpenMode::kCreate, 0},
      {"create over a file", dir_ / "plain.txt", OpenMode::kCreate, 0},
      {"create over a read-only file", dir_ / "readonly.txt", OpenMode::kCreate, 5},
      {"create over a directory", dir_ / "sub", OpenMode::kCreate, 5},
      {"create in a missing directory", dir_ / "nodir/x", OpenMode::kCreate, 3},
      {"create below a plain file", dir_ / "plain.txt/x", OpenMode::kCreate, 3},
      {"read a socket", socket_, OpenMode::kRead, 5},
  };
  for (const Case& c : cases) {
    int handle = -1;
    EXPECT_EQ(Os().Open(c.path, c.mode, &handle), c.code) << c.what;
    if (c.code == 0) {
      EXPECT_GE(handle, 0) << c.what;
      EXPECT_EQ(Os().Close(handle), 0) << c.what;
    }
  }
  // Created over: truncated. Refused: left as it was.
  EXPECT_EQ(ReadFile(dir_ / "plain.txt"), "");
  EXPECT_EQ(ReadFile(dir_ / "readonly.txt"), "read-only");
  EXPECT_TRUE(Exists(dir_ / "new.txt"));
}

TEST_F(PosixSystemTest, ReadWriteSizeAndPositionedReads) {
  int out = -1;
  ASSERT_EQ(Os().Open(dir_ / "data", OpenMode::kCreate, &out), 0);
  ASSERT_EQ(Os().Write(out, "0123456789", 10), 0);
  int64_t size = -1;
  ASSERT_EQ(Os().Size(out, &size), 0);
  EXPECT_EQ(size, 10);
  ASSERT_EQ(Os().Sync(out), 0);
  ASSERT_EQ(Os().Close(out), 0);

  int in = -1;
  ASSERT_EQ(Os().Open(dir_ / "data", OpenMode::kRead, &in), 0);
  char buffer[16];
  size_t got = 0;
  ASSERT_EQ(Os().Read(in, buffer, 3, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "012");
  ASSERT_EQ(Os().ReadAt(in, 7, buffer, 16, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "789");
  // ReadAt left the position where Read had put it.
  ASSERT_EQ(Os().Read(in, buffer, 16, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "3456789");
  ASSERT_EQ(Os().Read(in, buffer, 16, &got), 0);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(Os().ReadAt(in, 50, buffer, 16, &got), 0);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(Os().Close(in), 0);
}

TEST_F(PosixSystemTest, CheckErasableCodes) {
  struct Case {
    const char* what;
    std::string path;
    int code;
  } cases[] = {
      {"a plain file", dir_ / "plain.txt", 0},
      {"a read-only file", dir_ / "readonly.txt", 5},
      {"a directory", dir_ / "sub", 5},
      {"a missing file", dir_ / "missing", 2},
      {"in a missing directory", dir_ / "nodir/x", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(Os().CheckErasable(c.path), c.code) << c.what;
  EXPECT_TRUE(Exists(dir_ / "plain.txt"));
}

TEST_F(PosixSystemTest, EraseCodes) {
  struct Case {
    const char* what;
    std::string path;
    int code;
    bool remains;
  } cases[] = {
      {"a read-only file", dir_ / "readonly.txt", 5, true},
      {"a directory", dir_ / "sub", 5, true},
      {"a missing file", dir_ / "missing", 2, false},
      {"in a missing directory", dir_ / "nodir/x", 3, false},
      {"a plain file", dir_ / "plain.txt", 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Os().Erase(c.path), c.code) << c.what;
    EXPECT_EQ(Exists(c.path), c.remains) << c.what;
  }
  EXPECT_EQ(ReadFile(dir_ / "readonly.txt"), "read-only");
}

TEST_F(PosixSystemTest, RenameCodes) {
  WriteFile(dir_ / "target", "old target");
  EXPECT_EQ(Os().Rename(dir_ / "plain.txt", dir_ / "target"), 0);
  EXPECT_EQ(ReadFile(dir_ / "target"), "plain");
  EXPECT_FALSE(Exists(dir_ / "plain.txt"));

  EXPECT_EQ(Os().Rename(dir_ / "target", dir_ / "sub/moved"), 0);
  EXPECT_EQ(ReadFile(dir_ / "sub/moved"), "plain");

  // The code is the one for the name that is missing: the old name when it
  // is gone (2, or 3 when its directory is), else the new name's directory.
  struct Case {
    const char* what;
    std::string from;
    std::string to;
    int code;
  } cases[] = {
      {"from a missing file", dir_ / "missing", dir_ / "to", 2},
      {"from a missing directory", dir_ / "nodir/x", dir_ / "to", 3},
      {"to a missing directory", dir_ / "sub/moved", dir_ / "nodir/to", 3},
      {"from a missing file to a missing directory", dir_ / "missing", dir_ / "nodir/to", 2},
      {"from a missing directory to a missing one", dir_ / "nodir/x", dir_ / "sub/no/to", 3},
      {"to below a plain file", dir_ / "sub/moved", dir_ / "readonly.txt/to", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(Os().Rename(c.from, c.to), c.code) << c.what;
  EXPECT_TRUE(Exists(dir_ / "sub/moved"));
}

TEST(PosixSystem, RenameToAnotherFilesystemGivesCode17) {
  struct stat tmp_st, shm_st;
  if (stat("/dev/shm", &shm_st) != 0) GTEST_SKIP() << "no /dev/shm";
  TempDir here;
  TempDir there("/dev/shm");
  if (stat(here.path().c_str(), &tmp_st) != 0 || tmp_st.st_dev == shm_st.st_dev)
    GTEST_SKIP() << "the temporary directory and /dev/shm are on one filesystem";
  WriteFile(here / "msg", "stays here");
  EXPECT_EQ(Os().Rename(here / "msg", there / "msg"), 17);
  EXPECT_EQ(ReadFile(here / "msg"), "stays here");
  EXPECT_FALSE(Exists(there / "msg"));
}

TEST(PosixSystem, WritingToAFullDiskGivesCode101) {
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  int handle = -1;
  ASSERT_EQ(Os().Open("/dev/full", OpenMode::kCreate, &handle), 0);
  EXPECT_EQ(Os().Write(handle, "x", 1), 101);
  Os().Close(handle);
}

TEST(PosixSystem, TooManyOpenFilesGivesCode4) {
  TempDir dir;
  WriteFile(dir / "f", "x");
  std::string path = dir / "f";
  auto outcome = RunCodeInChild([&] {
    struct rlimit limit = {16, 16};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(90);
    for (int i = 0; i < 64; ++i) {
      int handle = -1;
      int code = OperatingSystem().Open(path, OpenMode::kRead, &handle);
      if (code != 0) _exit(code);
    }
    _exit(91);
  });
  EXPECT_TRUE(outcome.exited && outcome.status == 4) << Describe(outcome);
}

TEST(PosixSystem, ClosingAHandleThatIsNotOpenGivesCode103) {
  int fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(Os().Close(fd), 103);
}

TEST(PosixSystem, SyncAndSyncDirectoryReachTheSystem) {
  // What the system says about a sync comes back: a handle no longer open
  // gives 103, a directory that is not there its code. A pipe has nothing to
  // put on a disk, which is no failure.
  int fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(Os().Sync(fd), 103);
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_EQ(Os().Sync(ends[1]), 0);
  close(ends[0]);
  close(ends[1]);
  TempDir dir;
  EXPECT_EQ(Os().SyncDirectory(dir / "nodir/input.msg"), 2);
  EXPECT_EQ(Os().SyncDirectory(dir / "nodir/deeper/input.msg"), 3);
  EXPECT_EQ(Os().SyncDirectory(dir / "input.msg"), 0);
}

TEST_F(PosixSystemTest, IsFile) {
  EXPECT_TRUE(Os().IsFile(dir_ / "plain.txt"));
  EXPECT_TRUE(Os().IsFile(dir_ / "readonly.txt"));
  EXPECT_FALSE(Os().IsFile(dir_ / "sub"));
  EXPECT_FALSE(Os().IsFile(dir_ / "missing"));
  EXPECT_FALSE(Os().IsFile(dir_ / "plain.txt/x"));
}

TEST_F(PosixSystemTest, CreateUniqueGivesNewEmptyFilesBesideThePrefix) {
  std::string prefix = dir_ / "msg.";
  std::string first, second;
  int h1 = -1, h2 = -1;
  ASSERT_EQ(Os().CreateUnique(prefix, &first, &h1), 0);
  ASSERT_EQ(Os().CreateUnique(prefix, &second, &h2), 0);
  EXPECT_NE(first, second);
  for (const std::string& name : {first, second}) {
    EXPECT_EQ(name.substr(0, prefix.size()), prefix);
    ASSERT_EQ(name.size(), prefix.size() + kUniqueEndingLength) << name;
    for (char c : name.substr(prefix.size())) EXPECT_TRUE(std::isalnum(c)) << name;
    EXPECT_EQ(ReadFile(name), "");
  }
  // Open for reading too, and lockable.
  char byte;
  size_t got = 1;
  EXPECT_EQ(Os().Read(h2, &byte, 1, &got), 0);
  EXPECT_EQ(got, 0u);
  bool taken = false;
  EXPECT_EQ(Os().TryLock(h2, &taken), 0);
  EXPECT_TRUE(taken);
  ASSERT_EQ(Os().Write(h1, "abc", 3), 0);
  ASSERT_EQ(Os().Close(h1), 0);
  ASSERT_EQ(Os().Close(h2), 0);
  EXPECT_EQ(ReadFile(first), "abc");
  // It may take a message's place: nobody else may look at it meanwhile.
  EXPECT_EQ(ModeOf(first), 0600u);
  EXPECT_EQ(Os().SyncDirectory(first), 0);
  EXPECT_EQ(Os().CreateUnique(dir_ / "nodir/msg.", &first, &h1), 3);
}

// Another account's user and group id for files that must not be ours.
constexpr uid_t kOtherUser = 65534;

TEST_F(PosixSystemTest, CreateNewMakesAPrivateFileAndNeverFollowsOrSharesAName) {
  WriteFile(dir_ / "target", "target bytes");
  ASSERT_EQ(symlink((dir_ / "target").c_str(), (dir_ / "link").c_str()), 0);
  ASSERT_EQ(symlink((dir_ / "nowhere").c_str(), (dir_ / "dangling").c_str()), 0);
  struct Case {
    const char* what;
    std::string path;
    int code;
  } cases[] = {
      {"an existing file", dir_ / "plain.txt", 5},     {"a link to a file", dir_ / "link", 5},
      {"a dangling link", dir_ / "dangling", 5},       {"a directory", dir_ / "sub", 5},
      {"in a missing directory", dir_ / "nodir/x", 3},
  };
  for (const Case& c : cases) {
    int handle = -1;
    EXPECT_EQ(Os().Open(c.path, OpenMode::kCreateNew, &handle), c.code) << c.what;
  }
  EXPECT_EQ(ReadFile(dir_ / "plain.txt"), "plain");
  EXPECT_EQ(ReadFile(dir_ / "target"), "target bytes");
  EXPECT_FALSE(Exists(dir_ / "nowhere"));

  mode_t old = umask(0);
  int handle = -1;
  ASSERT_EQ(Os().Open(dir_ / "new", OpenMode::kCreateNew, &handle), 0);
  umask(old);
  EXPECT_EQ(ModeOf(dir_ / "new"), 0600u);
  ASSERT_EQ(Os().Write(handle, "abc", 3), 0);
  ASSERT_EQ(Os().Close(handle), 0);
  EXPECT_EQ(ReadFile(dir_ / "new"), "abc");
}

TEST_F(PosixSystemTest, OpeningAFifoNeverWaits) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
  std::string fifo = dir_ / "fifo";
  // In a child, so that an open that waits for a writer is ended by the
  // timeout instead of holding the suite up.
  auto outcome = RunCodeInChild([&] {
    int handle = -1;
    if (OperatingSystem().Open(fifo, OpenMode::kRead, &handle) != 0) _exit(90);
    char buffer[8];
    size_t got = 99;
    if (OperatingSystem().Read(handle, buffer, sizeof buffer, &got) != 0 || got != 0) _exit(91);
    if (OperatingSystem().CheckRegular(handle) != 5) _exit(92);
    if (OperatingSystem().Close(handle) != 0) _exit(93);
    // No reader: refused at once.
    _exit(OperatingSystem().Open(fifo, OpenMode::kCreate, &handle));
  });
  EXPECT_TRUE(outcome.exited && outcome.status == 5) << Describe(outcome);
}

TEST_F(PosixSystemTest, CheckRegularTellsFilesFromEverythingElse) {
  struct Case {
    const char* what;
    std::string path;
    int code;
  } cases[] = {
      {"a plain file", dir_ / "plain.txt", 0},
      {"a read-only file", dir_ / "readonly.txt", 0},
      {"a device", "/dev/null", 5},
  };
  for (const Case& c : cases) {
    int handle = -1;
    ASSERT_EQ(Os().Open(c.path, OpenMode::kRead, &handle), 0) << c.what;
    EXPECT_EQ(Os().CheckRegular(handle), c.code) << c.what;
    Os().Close(handle);
  }
}

// The directories on the way are followed; the entry itself never is.
TEST_F(PosixSystemTest, IsSameFileFollowsThePathButNeverTheNamesOwnLink) {
  WriteFile(dir_ / "other.txt", "plain");
  ASSERT_EQ(symlink("plain.txt", (dir_ / "soft").c_str()), 0);
  ASSERT_EQ(symlink(".", (dir_ / "here").c_str()), 0);
  ASSERT_EQ(link((dir_ / "plain.txt").c_str(), (dir_ / "hard").c_str()), 0);
  int handle = -1;
  ASSERT_EQ(Os().Open(dir_ / "plain.txt", OpenMode::kRead, &handle), 0);
  struct Case {
    const char* what;
    std::string path;
    bool same;
  } cases[] = {
      {"its own name", dir_ / "plain.txt", true},
      {"a symbolic link to it", dir_ / "soft", false},
      {"a path through a directory link", dir_ / "here/plain.txt", true},
      {"a hard link", dir_ / "hard", true},
      {"a path through another directory", dir_ / "sub/../plain.txt", true},
      {"another file with the same bytes", dir_ / "other.txt", false},
      {"a missing name", dir_ / "missing", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Os().IsSameFile(handle, c.path), c.same) << c.what;
  Os().Close(handle);
}

// The second name goes through the handle: whatever Tempmsg.$$$ names by
// then (another file, a link) stays as it is, and the name made is the
// handle's file. A file whose name was removed has none left to link: 17,
// for the copy through the handle. RenameOpen moves only a name that is
// still the handle's file.
TEST_F(PosixSystemTest, MoveBesideNamesTheHandlesFileWhateverTheOldNameNamesNow) {
  struct Case {
    const char* what;
    std::function<void(const std::string& temp)> meddle;
    int code;
    bool old_name_stays;
  } cases[] = {
      {"left as it was", [](const std::string&) {}, 0, false},
      {"swapped for another file",
       [](const std::string& temp) {
         unlink(temp.c_str());
         WriteFile(temp, "forged");
       },
       kNotSameDevice, true},
      {"moved away behind a link",
       [&](const std::string& temp) {
         ASSERT_EQ(rename(temp.c_str(), (dir_ / "moved").c_str()), 0);
         ASSERT_EQ(symlink("moved", temp.c_str()), 0);
       },
       0, true},
  };
  for (const Case& c : cases) {
    const std::string temp = dir_ / "Tempmsg.$$$";
    unlink(temp.c_str());
    unlink((dir_ / "moved").c_str());
    int handle = -1;
    ASSERT_EQ(Os().Open(temp, OpenMode::kCreateNew, &handle), 0) << c.what;
    ASSERT_EQ(Os().Write(handle, "mine", 4), 0);
    c.meddle(temp);
    std::string placed;
    ASSERT_EQ(Os().MoveBeside(handle, temp, dir_ / ".$$", &placed), c.code) << c.what;
    EXPECT_EQ(Exists(temp), c.old_name_stays) << c.what;
    if (c.old_name_stays) {
      // A name put there is not the file, and is not moved for it.
      EXPECT_FALSE(Os().IsSameFile(handle, temp)) << c.what;
      EXPECT_EQ(Os().RenameOpen(handle, temp, dir_ / "input.msg"), kAccessDenied) << c.what;
    }
    if (c.code == 0) {
      EXPECT_EQ(ReadFile(placed), "mine") << c.what;
      EXPECT_EQ(Os().RenameOpen(handle, placed, dir_ / "input.msg"), 0) << c.what;
      EXPECT_EQ(ReadFile(dir_ / "input.msg"), "mine") << c.what;
    }
    Os().Close(handle);
  }
}

TEST_F(PosixSystemTest, MoveBesideAnotherFilesystemMakesNoNameAndChangesNothing) {
  TempDir shm("/dev/shm");
  struct stat a, b;
  if (stat(dir_.path().c_str(), &a) != 0 || stat(shm.path().c_str(), &b) != 0 ||
      a.st_dev == b.st_dev)
    GTEST_SKIP() << "needs the test directory and /dev/shm on different filesystems";
  int handle = -1;
  ASSERT_EQ(Os().Open(dir_ / "Tempmsg.$$$", OpenMode::kCreateNew, &handle), 0);
  std::string placed;
  EXPECT_EQ(Os().MoveBeside(handle, dir_ / "Tempmsg.$$$", shm / ".$$", &placed), kNotSameDevice);
  EXPECT_TRUE(Exists(dir_ / "Tempmsg.$$$"));
  EXPECT_TRUE(testing_support::FileNamesIn(shm.path()).empty());
  Os().Close(handle);
}

TEST_F(PosixSystemTest, CopyAccessGivesTheMode) {
  WriteFile(dir_ / "from", "m", 0640);
  struct stat st;
  CopyAccessToNewFile(dir_ / "from", dir_ / "to", &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, geteuid());
}

// Only the superuser may give a file away; anyone else keeps it.
TEST_F(PosixSystemTest, CopyAccessGivesAnotherAccountsOwnerWhereAllowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another account";
  WriteFile(dir_ / "from", "m", 0640);
  ASSERT_EQ(chown((dir_ / "from").c_str(), kOtherUser, kOtherUser), 0);
  struct stat st;
  CopyAccessToNewFile(dir_ / "from", dir_ / "to", &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, kOtherUser);
  EXPECT_EQ(st.st_gid, kOtherUser);
}

TEST_F(PosixSystemTest, CopyAccessNeverGivesSetIdOrStickyBits) {
  for (mode_t mode : {mode_t{04755}, mode_t{02750}, mode_t{01777}, mode_t{06644}}) {
    std::string from_path = dir_ / "special";
    std::string to_path = dir_ / "special-copy";
    WriteFile(from_path, "m", 0600);
    ASSERT_EQ(chmod(from_path.c_str(), mode), 0);
    ASSERT_EQ(ModeOf(from_path), mode);
    int from = -1, to = -1;
    ASSERT_EQ(Os().Open(from_path, OpenMode::kRead, &from), 0);
    ASSERT_EQ(Os().Open(to_path, OpenMode::kCreateNew, &to), 0);
    EXPECT_EQ(Os().CopyAccess(from, to), 0);
    Os().Close(from);
    Os().Close(to);
    EXPECT_EQ(ModeOf(to_path), mode & 0777) << std::oct << mode;
    unlink(from_path.c_str());
    unlink(to_path.c_str());
  }
}

TEST_F(PosixSystemTest, CopyAccessGivesTheAccessListExactlyOrNoneWhateverTheDirectoryDefaults) {
  using testing_support::AccessListBytes;
  using testing_support::AccessListText;
  using testing_support::SetAccessList;
  if (std::string why = testing_support::NoAccessListsIn(dir_.path()); !why.empty())
    GTEST_SKIP() << why;
  // The new file is made where a default list would give it an account's
  // rights and the owning group's full ones.
  MakeDir(dir_ / "defaults");
  ASSERT_TRUE(SetAccessList({"-d", "-m", "u:65533:rwx,g::rwx,m::rwx,o::rx"}, dir_ / "defaults"));
  struct Case {
    const char* what;
    mode_t mode;
    std::string list;  // for setfacl -m; empty: none
  } cases[] = {
      {"no list", 0640, ""},
      {"no list, nothing for others", 0600, ""},
      {"a named user, a mask wider than the owning group", 0640, "u:65533:rw,g::r,m::rw"},
      {"a named group, nothing for the owning group", 0604, "g:65533:r,g::-"},
      {"named entries cut by a narrow mask", 0644, "u:65532:rwx,g:65531:rw,m::r"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string from_path = dir_ / ("from" + std::to_string(n));
    std::string to_path = dir_ / ("defaults/to" + std::to_string(n++));
    WriteFile(from_path, "m", c.mode);
    if (!c.list.empty()) {
      ASSERT_TRUE(SetAccessList({"-m", c.list}, from_path));
    }
    ASSERT_EQ(AccessListBytes(from_path).empty(), c.list.empty());
    int from = -1, to = -1;
    ASSERT_EQ(Os().Open(from_path, OpenMode::kRead, &from), 0);
    ASSERT_EQ(Os().Open(to_path, OpenMode::kCreateNew, &to), 0);
    ASSERT_FALSE(AccessListBytes(to_path).empty()) << "the directory's default gave it none";
    EXPECT_EQ(Os().CopyAccess(from, to), 0);
    Os().Close(from);
    Os().Close(to);
    EXPECT_EQ(AccessListBytes(to_path), AccessListBytes(from_path));
    EXPECT_EQ(AccessListText(to_path), AccessListText(from_path));
    EXPECT_EQ(ModeOf(to_path), ModeOf(from_path));  // with a list, its group bits are the mask
  }
}

// Whether a new file (its mode given as a file system that keeps no modes
// would give it) lets in anyone the message keeps out.
TEST_F(PosixSystemTest, IsMoreOpenThanComparesWhoMayComeInByTheBits) {
  const bool lists = testing_support::NoAccessListsIn(dir_.path()).empty();
  struct Case {
    mode_t file, message;
    bool other_group;  // the file's group is not the message's
    const char* list;  // the message's access list, for setfacl -m; empty: none
    bool more_open;
  } cases[] = {
      {0600, 0600, false, "", false},
      {0600, 0000, false, "", false},  // the owner alone is never more
      {0644, 0644, false, "", false},  // a board whose files all get 0644
      {0755, 0644, false, "", true},   // the execute bits count too
      {0644, 0600, false, "", true},
      {0640, 0640, false, "", false},
      {0640, 0604, false, "", true},  // its group kept out by the message
      {0640, 0640, true, "", true},   // another group, which only others' bits let in
      {0640, 0644, true, "", false},
      {0604, 0640, false, "", true},
      {0600, 0640, false, "u:65533:r", false},
      {0640, 0640, false, "u:65533:r,g::-", true},  // the group bits are the list's mask
  };
  std::string left_out;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << "file " << c.file << ", message " << c.message
                                    << (c.other_group ? ", another group " : " ") << c.list);
    if (*c.list != '\0' && !lists) {
      left_out = "the rows with an access list: this file system keeps none";
      continue;
    }
    if (c.other_group && geteuid() != 0) {
      left_out = "the rows of another group: only root gives a file away";
      continue;
    }
    std::string message = dir_ / ("message" + std::to_string(n));
    std::string file = dir_ / ("file" + std::to_string(n++));
    WriteFile(message, "m", c.message);
    if (*c.list != '\0') {
      ASSERT_TRUE(testing_support::SetAccessList({"-m", c.list}, message));
    }
    int from = -1, to = -1;
    ASSERT_EQ(Os().Open(message, OpenMode::kRead, &from), 0);
    ASSERT_EQ(Os().Open(file, OpenMode::kCreateNew, &to), 0);
    ASSERT_EQ(fchmod(to, c.file), 0);
    if (c.other_group) {
      ASSERT_EQ(fchown(to, static_cast<uid_t>(-1), kOtherUser), 0);
    }
    EXPECT_EQ(Os().IsMoreOpenThan(to, from), c.more_open);
    Os().Close(from);
    Os().Close(to);
  }
  if (!left_out.empty()) GTEST_SKIP() << "left out " << left_out;
}

// What another account may have put in a directory all may write, to be
// read in place of the board's own file; nothing elsewhere counts.
TEST_F(PosixSystemTest, IsPlacedByAnotherTellsNamesOthersMayHavePutInASharedDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another account";
  struct Case {
    mode_t dir;
    const char* kind;  // "file", "link" or "second name"
    uid_t owner;
    bool placed;
  } cases[] = {
      {01777, "file", kOtherUser, true},  {01777, "link", kOtherUser, true},
      {00777, "file", kOtherUser, true},  {01777, "file", 0, false},
      {01777, "link", 0, false},          {01777, "second name", 0, true},
      {00755, "file", kOtherUser, false}, {00775, "file", kOtherUser, false},
      {00755, "second name", 0, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::oct << c.dir << " " << c.kind << " of " << std::dec << c.owner);
    std::string dir = dir_ / ("shared" + std::to_string(n++));
    MakeDir(dir);
    ASSERT_EQ(chmod(dir.c_str(), c.dir), 0);
    std::string name = dir + "/Taglines.Txt";
    if (std::string(c.kind) == "link") {
      ASSERT_EQ(symlink("/etc/hostname", name.c_str()), 0);
    } else {
      WriteFile(name, "t\r\n");
      if (std::string(c.kind) == "second name") {
        ASSERT_EQ(link(name.c_str(), (dir_ / ("elsewhere" + std::to_string(n))).c_str()), 0);
      }
    }
    ASSERT_EQ(lchown(name.c_str(), c.owner, c.owner), 0);
    EXPECT_EQ(Os().IsPlacedByAnother(name), c.placed);
  }
  EXPECT_FALSE(Os().IsPlacedByAnother(dir_ / "missing"));
}

TEST_F(PosixSystemTest, CheckErasableTestsWhatALinkLeadsToAndEraseTakesTheLinkItself) {
  ASSERT_EQ(symlink("readonly.txt", (dir_ / "to-readonly").c_str()), 0);
  ASSERT_EQ(symlink("plain.txt", (dir_ / "to-plain").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir_ / "dangling").c_str()), 0);
  ASSERT_EQ(symlink("sub", (dir_ / "to-dir").c_str()), 0);
  struct Case {
    const char* what;
    std::string path;
    int code;
  } cases[] = {
      {"a link to a read-only file", dir_ / "to-readonly", 5},
      {"a link to a directory", dir_ / "to-dir", 5},
      {"a link to a plain file", dir_ / "to-plain", 0},
      {"a dangling link", dir_ / "dangling", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Os().CheckErasable(c.path), c.code) << c.what;
  // Erasing a link takes the link away, whatever it names, never the file
  // it names.
  for (const Case& c : cases) {
    EXPECT_EQ(Os().Erase(c.path), 0) << c.what;
    struct stat st;
    EXPECT_NE(lstat(c.path.c_str(), &st), 0) << c.what << " is still there";
  }
  EXPECT_EQ(ReadFile(dir_ / "plain.txt"), "plain");
  EXPECT_EQ(ReadFile(dir_ / "readonly.txt"), "read-only");
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "sub"));
  // The file itself is still tested.
  EXPECT_EQ(Os().Erase(dir_ / "readonly.txt"), 5);
  EXPECT_EQ(Os().Erase(dir_ / "sub"), 5);
}

TEST_F(PosixSystemTest, EraseIfPresentTakesNothingMissingAsDone) {
  ASSERT_EQ(symlink("plain.txt", (dir_ / "link").c_str()), 0);
  struct Case {
    const char* what;
    std::string path;
    int code;
    bool remains;
  } cases[] = {
      {"a missing name", dir_ / "missing", 0, false},
      {"in a missing directory", dir_ / "nodir/x", 3, false},
      {"a read-only file", dir_ / "readonly.txt", 5, true},
      {"a directory", dir_ / "sub", 5, true},
      {"a link", dir_ / "link", 0, false},
      {"a plain file", dir_ / "plain.txt", 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Os().EraseIfPresent(c.path), c.code) << c.what;
    EXPECT_EQ(ModeOf(c.path) != 0, c.remains) << c.what;
  }
}

// OpenLock and TryLock in a child: 0 when it took the lock, 1 when another
// holds it, else the failure code.
int TakeLockInChild(const std::string& dir) {
  auto outcome = RunCodeInChild([&] {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int handle = -1;
    if (int code = OperatingSystem().OpenLock("board.lck", &handle)) _exit(code);
    bool taken = false;
    if (int code = OperatingSystem().TryLock(handle, &taken)) _exit(code);
    _exit(taken ? 0 : 1);
  });
  return outcome.exited ? outcome.status : -1;
}

TEST(PosixSystem, ALockHeldByOneProcessIsRefusedToAnotherUntilReleased) {
  TempDir dir;
  ScopedChdir in(dir.path());
  int handle = -1;
  ASSERT_EQ(Os().OpenLock("board.lck", &handle), 0);
  bool taken = false;
  ASSERT_EQ(Os().TryLock(handle, &taken), 0);
  ASSERT_TRUE(taken);
  EXPECT_EQ(TakeLockInChild(dir.path()), 1) << "the second process took a held lock";
  EXPECT_EQ(Os().UnlockAndClose(handle), 0);
  EXPECT_EQ(TakeLockInChild(dir.path()), 0) << "the released lock was not given";
  // A holder that ends without letting go lets go all the same.
  EXPECT_EQ(TakeLockInChild(dir.path()), 0);
  EXPECT_EQ(ModeOf(dir / "board.lck"), 0600u);
}

// A process's own byte-range lock of the first byte, the kind Wine's
// server takes for LockFileEx and NFS and Samba servers hold for their
// clients, in a child: 0 when it got it, 1 when another holds it.
int TakeFirstByteInChild(const std::string& path) {
  auto outcome = RunCodeInChild([&] {
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) _exit(126);
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    if (fcntl(fd, F_SETLK, &range) == 0) _exit(0);
    _exit(errno == EAGAIN || errno == EACCES ? 1 : 125);
  });
  return outcome.exited ? outcome.status : -1;
}

TEST(PosixSystem, TheLockIsTheFirstByteAsEveryOtherKindOfByteRangeLockSeesIt) {
  TempDir dir;
  ScopedChdir in(dir.path());
  int handle = -1;
  ASSERT_EQ(Os().OpenLock("board.lck", &handle), 0);
  bool taken = false;
  ASSERT_EQ(Os().TryLock(handle, &taken), 0);
  ASSERT_TRUE(taken);
  EXPECT_EQ(TakeFirstByteInChild(dir / "board.lck"), 1) << "a process lock of byte 0 got in";
  ASSERT_EQ(Os().UnlockAndClose(handle), 0);
  EXPECT_EQ(TakeFirstByteInChild(dir / "board.lck"), 0);

  // The other way round: held by another process's lock of byte 0 (here a
  // child kept stopped while it holds it), the run's lock is refused.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    int fd = open("board.lck", O_RDWR);
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_len = 1;
    if (fd < 0 || fcntl(fd, F_SETLK, &range) != 0) _exit(1);
    if (write(ready[1], "L", 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the holder did not get its lock";
  close(ready[0]);
  ASSERT_EQ(Os().OpenLock("board.lck", &handle), 0);
  EXPECT_EQ(Os().TryLock(handle, &taken), 0);
  EXPECT_FALSE(taken) << "the run took a byte another process holds";
  kill(holder, SIGKILL);
  int status = 0;
  waitpid(holder, &status, 0);
  EXPECT_EQ(Os().TryLock(handle, &taken), 0);
  EXPECT_TRUE(taken) << "a killed holder's lock stayed";
  EXPECT_EQ(Os().UnlockAndClose(handle), 0);

  // Only the first byte: a lock of the bytes after it holds nothing up.
  int fd = open("board.lck", O_RDWR | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  struct flock rest = {};
  rest.l_type = F_WRLCK;
  rest.l_whence = SEEK_SET;
  rest.l_start = 1;
  rest.l_len = 0;
  ASSERT_EQ(fcntl(fd, F_OFD_SETLK, &rest), 0);
  ASSERT_EQ(Os().OpenLock("board.lck", &handle), 0);
  EXPECT_EQ(Os().TryLock(handle, &taken), 0);
  EXPECT_TRUE(taken);
  EXPECT_EQ(Os().UnlockAndClose(handle), 0);
  close(fd);
}

// A clean-up opens a staging copy for reading only (the copy may carry a
// read-only message's mode): its lock, a read lock, still keeps out the
// write lock a maker's handle would take.
TEST(PosixSystem, ACopyHeldForReadingKeepsOutAWritableHandle) {
  TempDir dir;
  WriteFile(dir / "copy", "text", 0444);
  int looker = -1, writer = -1;
  ASSERT_EQ(Os().OpenOwnFile(dir / "copy", &looker), 0);
  bool taken = false;
  ASSERT_EQ(Os().TryLock(looker, &taken), 0);
  ASSERT_TRUE(taken);
  chmod((dir / "copy").c_str(), 0600);
  ASSERT_EQ(Os().OpenLock(dir / "copy", &writer), 0);
  ASSERT_EQ(Os().TryLock(writer, &taken), 0);
  EXPECT_FALSE(taken);
  ASSERT_EQ(Os().UnlockAndClose(looker), 0);
  ASSERT_EQ(Os().TryLock(writer, &taken), 0);
  EXPECT_TRUE(taken);
  EXPECT_EQ(Os().UnlockAndClose(writer), 0);
}

// The board's own lock file made read-only (by hand, a restore from a
// backup) is given back its write bit and taken as before.
TEST(PosixSystem, AReadOnlyLockFileOfOursIsMadeWritableAgain) {
  TempDir dir;
  ScopedChdir in(dir.path());
  WriteFile(dir / "board.lck", "", 0400);
  EXPECT_EQ(TakeLockInChild(dir.path()), 0);
  EXPECT_EQ(ModeOf(dir / "board.lck"), 0600u);
}

TEST(PosixSystem, TheLockFileIsPrivateAndNeverALinkOrAnotherKindOfFile) {
  TempDir dir;
  ScopedChdir in(dir.path());
  WriteFile(dir / "target", "keep", 0644);
  struct Case {
    const char* what;
    std::function<void()> make;
    int code;
  } cases[] = {
      {"missing: created", [] {}, 0},
      {"ours but open to others: made private", [&] { WriteFile(dir / "board.lck", "", 0666); }, 0},
      {"a link to a file",
       [&] { EXPECT_EQ(symlink((dir / "target").c_str(), (dir / "board.lck").c_str()), 0); }, 5},
      {"a dangling link",
       [&] { EXPECT_EQ(symlink((dir / "none").c_str(), (dir / "board.lck").c_str()), 0); }, 5},
      {"a FIFO", [&] { EXPECT_EQ(mkfifo((dir / "board.lck").c_str(), 0600), 0); }, 5},
      {"a directory", [&] { MakeDir(dir / "board.lck"); }, 5},
      {"a second link to one of our files",
       [&] { EXPECT_EQ(link((dir / "target").c_str(), (dir / "board.lck").c_str()), 0); }, 5},
  };
  for (const Case& c : cases) {
    testing_support::RemoveTree(dir / "board.lck");
    c.make();
    EXPECT_EQ(TakeLockInChild(dir.path()), c.code) << c.what;
    if (c.code == 0) {
      EXPECT_EQ(ModeOf(dir / "board.lck"), 0600u) << c.what;
    }
  }
  EXPECT_EQ(ReadFile(dir / "target"), "keep");
  EXPECT_EQ(ModeOf(dir / "target"), 0644u);
  EXPECT_FALSE(Exists(dir / "none"));
}

TEST(PosixSystem, AnotherUsersLockFileIsLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make a file of another user's";
  TempDir dir;
  ScopedChdir in(dir.path());
  WriteFile(dir / "board.lck", "", 0666);
  ASSERT_EQ(chown((dir / "board.lck").c_str(), kOtherUser, kOtherUser), 0);
  EXPECT_EQ(TakeLockInChild(dir.path()), 5) << "another user's lock file";
  EXPECT_EQ(ModeOf(dir / "board.lck"), 0666u);
}

TEST(PosixSystem, OpenOwnFileOpensOnlyAPlainFileOfTheUsersOwnAndChangesNothing) {
  TempDir dir;
  WriteFile(dir / "own", "mine", 0644);
  WriteFile(dir / "twice", "", 0600);
  ASSERT_EQ(link((dir / "twice").c_str(), (dir / "second").c_str()), 0);
  ASSERT_EQ(symlink((dir / "own").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  MakeDir(dir / "dir");
  struct Case {
    const char* what;
    const char* name;
    int code;
  } cases[] = {
      {"a file of ours", "own", 0},
      {"a link to one", "link", 5},
      {"a FIFO", "fifo", 5},
      {"a directory", "dir", 5},
      {"a file with two names", "twice", 5},
      {"a missing name", "missing", 2},
  };
  for (const Case& c : cases) {
    int handle = -1;
    EXPECT_EQ(Os().OpenOwnFile(dir / c.name, &handle), c.code) << c.what;
    if (c.code == 0) {
      bool taken = false;
      EXPECT_EQ(Os().TryLock(handle, &taken), 0);
      EXPECT_TRUE(taken) << c.what;
      EXPECT_EQ(Os().UnlockAndClose(handle), 0);
    }
  }
  EXPECT_EQ(ModeOf(dir / "own"), 0644u) << "its mode was changed";
  EXPECT_EQ(ReadFile(dir / "own"), "mine");
}

TEST(PosixSystem, OpenOwnFileRefusesAnotherUsersFile) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make a file of another user's";
  TempDir dir;
  WriteFile(dir / "others", "", 0666);
  ASSERT_EQ(chown((dir / "others").c_str(), kOtherUser, kOtherUser), 0);
  int handle = -1;
  EXPECT_EQ(Os().OpenOwnFile(dir / "others", &handle), 5) << "another user's file";
}

TEST(PosixSystem, IsCharacterDeviceTellsDevicesFromFilesAndPipes) {
  TempDir dir;
  WriteFile(dir / "file", "");
  int device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int file = open((dir / "file").c_str(), O_RDONLY | O_CLOEXEC);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  EXPECT_TRUE(Os().IsCharacterDevice(device));
  EXPECT_FALSE(Os().IsCharacterDevice(file));
  EXPECT_FALSE(Os().IsCharacterDevice(ends[1]));
  for (int fd : {device, file, ends[0], ends[1]}) close(fd);
}

TEST(PosixSystem, TheClockIsTheWallClockFinerThanAMillisecond) {
  // The seed of the tagline draw: in nanoseconds, so that runs within one
  // second seed apart. A clock of whole seconds reads as a round number
  // every time.
  const uint64_t before = static_cast<uint64_t>(time(nullptr));
  bool finer = false;
  for (int i = 0; i < 5 && !finer; ++i) {
    const uint64_t now = Os().ClockNanoseconds();
    EXPECT_GE(now / 1'000'000'000u, before);
    // time() may read a coarser clock, a tick behind.
    EXPECT_LE(now / 1'000'000'000u, static_cast<uint64_t>(time(nullptr)) + 1);
    finer = now % 1'000'000u != 0;
  }
  EXPECT_TRUE(finer) << "the clock reads in whole milliseconds or coarser";
}

TEST(PosixSystem, EnvironmentIsTheProcessEnvironment) {
  ASSERT_EQ(setenv("HUEMARK_DOS_SYSTEM_TEST", "here", 1), 0);
  bool found = false;
  for (const char* const* e = Os().Environment(); *e != nullptr; ++e)
    if (std::string(*e) == "HUEMARK_DOS_SYSTEM_TEST=here") found = true;
  EXPECT_TRUE(found);
  unsetenv("HUEMARK_DOS_SYSTEM_TEST");
}

}  // namespace
}  // namespace dos
