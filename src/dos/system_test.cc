// What every platform's System keeps to, tested on the operating system's
// own: the same cases pass on POSIX and on Windows. What only one platform
// has is in system_posix_test.cc and system_win32_test.cc.
#include "dos/system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos/path.h"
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

}  // namespace
}  // namespace dos
