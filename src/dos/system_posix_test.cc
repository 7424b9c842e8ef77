// The operating system's own System, on real files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos/system.h"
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

// A layout with every kind of name the cases need.
class PosixSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "plain.txt", "plain");
    WriteFile(dir_ / "readonly.txt", "read-only", 0444);
    MakeDir(dir_ / "sub");
  }
  TempDir dir_;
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

  struct Case {
    const char* what;
    std::string from;
    std::string to;
    int code;
  } cases[] = {
      {"from a missing file", dir_ / "missing", dir_ / "to", 2},
      {"from a missing directory", dir_ / "nodir/x", dir_ / "to", 3},
      {"to a missing directory", dir_ / "sub/moved", dir_ / "nodir/to", 3},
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
    EXPECT_GT(name.size(), prefix.size());
    EXPECT_EQ(ReadFile(name), "");
  }
  ASSERT_EQ(Os().Write(h1, "abc", 3), 0);
  ASSERT_EQ(Os().Close(h1), 0);
  ASSERT_EQ(Os().Close(h2), 0);
  EXPECT_EQ(ReadFile(first), "abc");
  EXPECT_EQ(Os().SyncDirectory(first), 0);
  EXPECT_EQ(Os().CreateUnique(dir_ / "nodir/msg.", &first, &h1), 3);
}

// Waits up to `ms` for a byte on `fd`; true when one came.
bool ByteWithin(int fd, int ms) {
  struct pollfd p = {fd, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return false;
  char byte;
  return read(fd, &byte, 1) == 1;
}

TEST(PosixSystem, LockCurrentDirectoryExcludesASecondProcess) {
  TempDir dir;
  ScopedChdir in(dir.path());
  int go[2], locked[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(locked), 0);
  std::fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(go[1]);
    close(locked[0]);
    char byte;
    if (read(go[0], &byte, 1) != 1) _exit(90);
    int handle = -1;
    int code = OperatingSystem().LockCurrentDirectory(&handle);
    if (write(locked[1], "L", 1) != 1) _exit(91);
    _exit(code);
  }
  close(go[0]);
  close(locked[1]);
  int handle = -1;
  ASSERT_EQ(Os().LockCurrentDirectory(&handle), 0);
  ASSERT_EQ(write(go[1], "G", 1), 1);
  // While we hold the lock the child must not get it. A slow child could
  // hide a broken lock here, but never fail a working one.
  bool got_while_held = ByteWithin(locked[0], 300);
  EXPECT_FALSE(got_while_held) << "the second process took a held lock";
  EXPECT_EQ(Os().Unlock(handle), 0);
  bool got_after = got_while_held || ByteWithin(locked[0], 20000);
  EXPECT_TRUE(got_after) << "the second process never got the released lock";
  if (!got_after) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  close(go[1]);
  close(locked[0]);
}

TEST(PosixSystem, LockIsReleasedWhenTheHolderEnds) {
  TempDir dir;
  ScopedChdir in(dir.path());
  auto holder = RunCodeInChild([] {
    int handle = -1;
    _exit(OperatingSystem().LockCurrentDirectory(&handle));  // ends holding it
  });
  ASSERT_TRUE(holder.exited && holder.status == 0) << Describe(holder);
  auto next = RunCodeInChild([] {
    int handle = -1;
    _exit(OperatingSystem().LockCurrentDirectory(&handle));
  });
  EXPECT_TRUE(next.exited && next.status == 0) << Describe(next);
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
