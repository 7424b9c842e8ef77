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

// EraseIfPresent is Erase with a missing name taken as done, on every
// system: a stand-in's own Erase is what it runs.
TEST(SystemContract, EraseIfPresentIsEraseWithAMissingNameTakenAsDone) {
  class ErasingWith : public SystemWrapper {
   public:
    ErasingWith() : SystemWrapper(&OperatingSystem()) {}
    int Erase(const std::string& path) override {
      asked.push_back(path);
      return code;
    }
    int code = 0;
    Names asked;
  } system;
  struct Case {
    int erase;
    int if_present;
  } cases[] = {{0, 0}, {2, 0}, {3, 3}, {5, 5}, {162, 162}};
  for (const Case& c : cases) {
    system.code = c.erase;
    EXPECT_EQ(system.EraseIfPresent("Tempmsg.$$$"), c.if_present) << "Erase gave " << c.erase;
  }
  EXPECT_EQ(system.asked, Names(5, "Tempmsg.$$$"));

  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "there", "x");
  EXPECT_EQ(OperatingSystem().EraseIfPresent(dir / "there"), 0);
  EXPECT_FALSE(testing_support::Exists(dir / "there"));
  EXPECT_EQ(OperatingSystem().EraseIfPresent(dir / "there"), 0);
}

}  // namespace
}  // namespace dos
