// What every platform's System keeps to, tested on the operating system's
// own: the same cases pass on POSIX and on Windows. What only one platform
// has is in system_posix_test.cc and system_win32_test.cc.
#include "dos/system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos/path.h"
#include "support/scoped_chdir.h"
#include "support/temp_dir.h"

namespace dos {
namespace {

using Names = std::vector<std::string>;

Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SystemContract, ListDirectoryGivesEveryNameButDotAndDotDot) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "b.txt", "x");
  testing_support::WriteFile(dir / "A.TXT", "x");
  testing_support::MakeDir(dir / "sub");
  testing_support::WriteFile(dir / "sub/inner.txt", "x");
  Names names;
  ASSERT_EQ(OperatingSystem().ListDirectory(dir.path() + PlatformPaths().separator, &names), 0);
  EXPECT_EQ(Sorted(names), (Names{"A.TXT", "b.txt", "sub"}));
  ASSERT_EQ(OperatingSystem().ListDirectory(dir / "sub" + PlatformPaths().separator, &names), 0);
  EXPECT_EQ(names, Names{"inner.txt"});
}

TEST(SystemContract, ListDirectoryOfADirectoryThatIsNotThereHasNoNames) {
  testing_support::TempDir dir;
  Names names = {"left over"};
  EXPECT_EQ(OperatingSystem().ListDirectory(dir / "missing" + PlatformPaths().separator, &names),
            0);
  EXPECT_TRUE(names.empty());
}

// EraseIfPresent erases what is there and takes a missing name as done, on
// every system.
TEST(SystemContract, EraseIfPresentErasesWhatIsThereAndTakesAMissingNameAsDone) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "there", "x");
  EXPECT_EQ(OperatingSystem().EraseIfPresent(dir / "there"), 0);
  EXPECT_FALSE(testing_support::Exists(dir / "there"));
  EXPECT_EQ(OperatingSystem().EraseIfPresent(dir / "there"), 0);
  EXPECT_EQ(OperatingSystem().EraseIfPresent(dir / "missing"), 0);
}

// The lock belongs to the handle that took it, not to the process: a
// second handle of the same file in the same process is kept out as
// another node's run would be, until the first lets go.
TEST(SystemContract, ALockHeldThroughOneHandleKeepsOutAnotherHandleInTheSameProcess) {
  testing_support::TempDir dir;
  testing_support::ScopedChdir in(dir.path());
  System& os = OperatingSystem();
  int first = -1, second = -1;
  ASSERT_EQ(os.OpenLock("board.lck", &first), 0);
  ASSERT_EQ(os.OpenLock("board.lck", &second), 0);
  bool taken = false;
  ASSERT_EQ(os.TryLock(first, &taken), 0);
  ASSERT_TRUE(taken);
  ASSERT_EQ(os.TryLock(second, &taken), 0);
  EXPECT_FALSE(taken) << "a second handle took a held lock";
  ASSERT_EQ(os.UnlockAndClose(first), 0);
  ASSERT_EQ(os.TryLock(second, &taken), 0);
  EXPECT_TRUE(taken) << "the released lock was not given";
  EXPECT_EQ(os.UnlockAndClose(second), 0);

  // A staging copy, locked by its maker, is not for a clean-up's taking.
  std::string copy;
  int maker = -1, looker = -1;
  ASSERT_EQ(os.CreateUnique(dir / ".$$", &copy, &maker), 0);
  ASSERT_EQ(os.TryLock(maker, &taken), 0);
  ASSERT_TRUE(taken);
  ASSERT_EQ(os.OpenOwnFile(copy, &looker), 0);
  ASSERT_EQ(os.TryLock(looker, &taken), 0);
  EXPECT_FALSE(taken) << "a clean-up took a copy its maker holds";
  ASSERT_EQ(os.UnlockAndClose(maker), 0);
  ASSERT_EQ(os.TryLock(looker, &taken), 0);
  EXPECT_TRUE(taken) << "an abandoned copy could not be taken";
  EXPECT_EQ(os.UnlockAndClose(looker), 0);
}

// The text of an open Tempmsg.$$$ reaches the message through its handle:
// a new name beside the message, the old one gone, then over the message,
// the handle still the file's throughout; on every system. Read back
// through the same handle, as a copy across filesystems reads it.
TEST(SystemContract, AnOpenFileIsMovedBesideTheMessageAndOverItThroughItsHandle) {
  testing_support::TempDir dir;
  System& os = OperatingSystem();
  const char sep = PlatformPaths().separator;
  testing_support::MakeDir(dir / "msgs");
  const std::string temp = dir / "Tempmsg.$$$";
  const std::string message = dir.path() + sep + "msgs" + sep + "input.msg";
  testing_support::WriteFile(message, "old");
  int handle = -1;
  ASSERT_EQ(os.Open(temp, OpenMode::kCreateNew, &handle), 0);
  ASSERT_EQ(os.Write(handle, "new text", 8), 0);
  char back[16];
  size_t got = 0;
  ASSERT_EQ(os.ReadAt(handle, 0, back, sizeof back, &got), 0);
  EXPECT_EQ(std::string(back, got), "new text");
  std::string placed;
  const std::string prefix = dir.path() + sep + "msgs" + sep + ".$$";
  ASSERT_EQ(os.MoveBeside(handle, temp, prefix, &placed), 0);
  EXPECT_EQ(placed.size(), prefix.size() + kUniqueEndingLength) << placed;
  EXPECT_EQ(placed.rfind(prefix, 0), 0u) << placed;
  EXPECT_FALSE(testing_support::Exists(temp));
  EXPECT_TRUE(os.IsSameFile(handle, placed));
  ASSERT_EQ(os.RenameOpen(handle, placed, message), 0);
  EXPECT_TRUE(os.IsSameFile(handle, message));
  EXPECT_FALSE(testing_support::Exists(placed));
  EXPECT_EQ(os.Close(handle), 0);
  EXPECT_EQ(testing_support::ReadFile(message), "new text");
}

}  // namespace
}  // namespace dos
