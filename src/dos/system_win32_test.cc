// The operating system's own System on Windows: its file, lock and
// environment operations, run against the real system.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dos/failure_code.h"
#include "dos/fork_test_helper.h"
#include "dos/system.h"
#include "support/temp_dir.h"

namespace dos {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

class Win32SystemTest : public ::testing::Test {
 protected:
  System& os = OperatingSystem();
  TempDir dir_;

  std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes + "\r\n\n\x1a" + "end";
  }
  DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }
};

TEST_F(Win32SystemTest, EveryByteGoesOutAndComesBackUnchanged) {
  std::string path = dir_ / "bytes.bin";
  int handle = -1;
  ASSERT_EQ(os.Open(path, OpenMode::kCreate, &handle), 0);
  std::string bytes = AllBytes();
  ASSERT_EQ(os.Write(handle, bytes.data(), bytes.size()), 0);
  ASSERT_EQ(os.Sync(handle), 0);
  ASSERT_EQ(os.Close(handle), 0);
  EXPECT_EQ(ReadFile(path), bytes);

  ASSERT_EQ(os.Open(path, OpenMode::kRead, &handle), 0);
  int64_t size = 0;
  ASSERT_EQ(os.Size(handle, &size), 0);
  EXPECT_EQ(size, static_cast<int64_t>(bytes.size()));
  std::string back(bytes.size() + 10, '?');
  size_t got = 0;
  ASSERT_EQ(os.Read(handle, back.data(), back.size(), &got), 0);
  EXPECT_EQ(back.substr(0, got), bytes);
  ASSERT_EQ(os.Read(handle, back.data(), back.size(), &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(os.Close(handle), 0);
  EXPECT_EQ(os.Close(handle), kFileNotOpen);
}

TEST_F(Win32SystemTest, ReadAtLeavesThePositionAlone) {
  std::string path = dir_ / "at.txt";
  WriteFile(path, "0123456789");
  int handle = -1;
  ASSERT_EQ(os.Open(path, OpenMode::kRead, &handle), 0);
  char buffer[4];
  size_t got = 0;
  ASSERT_EQ(os.Read(handle, buffer, 2, &got), 0);
  ASSERT_EQ(os.ReadAt(handle, 6, buffer, 4, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "6789");
  ASSERT_EQ(os.ReadAt(handle, 8, buffer, 4, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "89");
  ASSERT_EQ(os.ReadAt(handle, 50, buffer, 4, &got), 0);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(os.Read(handle, buffer, 3, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "234");
  os.Close(handle);
}

TEST_F(Win32SystemTest, TheReadOnlyAttributeKeepsAFileAsItIs) {
  std::string path = dir_ / "input.msg";
  WriteFile(path, "keep", 0444);
  ASSERT_TRUE(Attributes(path) & FILE_ATTRIBUTE_READONLY);
  int handle = -1;
  EXPECT_EQ(os.Open(path, OpenMode::kCreate, &handle), kAccessDenied);
  EXPECT_EQ(os.CheckErasable(path), kAccessDenied);
  EXPECT_EQ(os.Erase(path), kAccessDenied);
  EXPECT_EQ(ReadFile(path), "keep");
  EXPECT_EQ(os.CheckErasable(dir_.path()), kAccessDenied);
  EXPECT_EQ(os.CheckErasable(dir_ / "missing"), kFileNotFound);

  WriteFile(path, "free", 0644);
  EXPECT_EQ(os.CheckErasable(path), 0);
  EXPECT_EQ(os.Erase(path), 0);
  EXPECT_FALSE(testing_support::Exists(path));
}

TEST_F(Win32SystemTest, RenameReplacesAndKeepsTheReplacedFilesAttributes) {
  std::string from = dir_ / "Tempmsg.$$$", to = dir_ / "input.msg";
  WriteFile(from, "new");
  EXPECT_EQ(os.Rename(from, to), 0) << "onto no file";
  EXPECT_EQ(ReadFile(to), "new");
  EXPECT_FALSE(testing_support::Exists(from));

  WriteFile(from, "newer");
  ASSERT_TRUE(SetFileAttributesA(to.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(os.Rename(from, to), 0) << "over a file";
  EXPECT_EQ(ReadFile(to), "newer");
  EXPECT_FALSE(testing_support::Exists(from));
  EXPECT_TRUE(Attributes(to) & FILE_ATTRIBUTE_HIDDEN);

  EXPECT_EQ(os.Rename(dir_ / "missing", to), kFileNotFound);
  EXPECT_EQ(os.Rename(to, dir_ / "no-dir/x"), kPathNotFound);
  EXPECT_EQ(ReadFile(to), "newer");
}

TEST_F(Win32SystemTest, UniqueFilesAreNewAndCanBeErasedWhileOpen) {
  std::string prefix = dir_ / ".Tempmsg.";
  std::string first, second;
  int a = -1, b = -1;
  ASSERT_EQ(os.CreateUnique(prefix, &first, &a), 0);
  ASSERT_EQ(os.CreateUnique(prefix, &second, &b), 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(prefix, 0), 0u);
  ASSERT_EQ(os.Write(a, "abc", 3), 0);
  // A run that fails or is stopped removes its staging file at once.
  EXPECT_EQ(os.Erase(second), 0);
  os.Close(a);
  os.Close(b);
  EXPECT_EQ(ReadFile(first), "abc");
  EXPECT_FALSE(testing_support::Exists(second));
}

TEST_F(Win32SystemTest, IsFileIsAFileThatIsNoDirectory) {
  WriteFile(dir_ / "f.txt", "x");
  testing_support::MakeDir(dir_ / "d.txt");
  EXPECT_TRUE(os.IsFile(dir_ / "f.txt"));
  EXPECT_TRUE(os.IsFile(dir_ / "F.TXT"));  // the file system folds case itself
  EXPECT_FALSE(os.IsFile(dir_ / "d.txt"));
  EXPECT_FALSE(os.IsFile(dir_ / "none.txt"));
}

TEST_F(Win32SystemTest, ADiskFileIsNoTerminal) {
  int handle = -1;
  ASSERT_EQ(os.Open(dir_ / "t.txt", OpenMode::kCreate, &handle), 0);
  EXPECT_FALSE(os.IsTerminal(handle));
  os.Close(handle);
}

TEST_F(Win32SystemTest, TheEnvironmentIsTheProcessBlockInItsOrder) {
  ASSERT_TRUE(SetEnvironmentVariableA("HUEMARK_WIN32_TEST", "a b;c"));
  std::vector<std::string> entries;
  for (const char* const* e = os.Environment(); *e; ++e) entries.push_back(*e);
  EXPECT_NE(std::find(entries.begin(), entries.end(), "HUEMARK_WIN32_TEST=a b;c"), entries.end());
  // Stored order: the block Windows keeps, without sorting or dropping.
  const char* block = GetEnvironmentStringsA();
  std::vector<std::string> stored;
  for (const char* p = block; *p; p += strlen(p) + 1) stored.push_back(p);
  FreeEnvironmentStringsA(const_cast<char*>(block));
  EXPECT_EQ(entries, stored);
  SetEnvironmentVariableA("HUEMARK_WIN32_TEST", nullptr);
}

TEST_F(Win32SystemTest, TheClockMoves) {
  uint64_t a = os.ClockNanoseconds();
  Sleep(20);
  uint64_t b = os.ClockNanoseconds();
  EXPECT_GT(b, a);
  // After 2020, in nanoseconds since 1601.
  EXPECT_GT(a, 132223104000000000ull * 100);
}

// The lock is a mutex, owned by a thread: threads stand for runs here.
TEST_F(Win32SystemTest, TheDirectoryLockSerialisesRunsAndGoesWithAKilledHolder) {
  dos_test::ScopedChdir in(dir_.path());
  int first = -1;
  ASSERT_EQ(os.LockCurrentDirectory(&first), 0);
  std::atomic<bool> second_has_it{false};
  std::thread second([&] {
    int lock = -1;
    if (os.LockCurrentDirectory(&lock) == 0) {
      second_has_it = true;
      os.Unlock(lock);
    }
  });
  Sleep(200);
  EXPECT_FALSE(second_has_it) << "a second run went on while the first held the lock";
  ASSERT_EQ(os.Unlock(first), 0);
  second.join();
  EXPECT_TRUE(second_has_it);

  // A holder that ends without unlocking gives the lock up.
  std::thread holder([&] {
    int lock = -1;
    os.LockCurrentDirectory(&lock);
  });
  holder.join();
  int after = -1;
  std::atomic<bool> got{false};
  std::thread next([&] {
    if (os.LockCurrentDirectory(&after) == 0) got = true;
  });
  for (int i = 0; i < 100 && !got; ++i) Sleep(20);
  EXPECT_TRUE(got) << "the lock of a holder that went was never given up";
  if (got)
    next.join();
  else
    next.detach();
}

TEST_F(Win32SystemTest, AnotherDirectoryHasALockOfItsOwn) {
  testing_support::MakeDir(dir_ / "a");
  testing_support::MakeDir(dir_ / "b");
  int a = -1, b = -1;
  {
    dos_test::ScopedChdir in(dir_ / "a");
    ASSERT_EQ(os.LockCurrentDirectory(&a), 0);
  }
  std::atomic<bool> got{false};
  std::thread other([&] {
    dos_test::ScopedChdir in(dir_ / "b");
    if (os.LockCurrentDirectory(&b) == 0) got = true;
  });
  for (int i = 0; i < 100 && !got; ++i) Sleep(20);
  EXPECT_TRUE(got);
  if (got)
    other.join();
  else
    other.detach();
  os.Unlock(a);
}

}  // namespace
}  // namespace dos
