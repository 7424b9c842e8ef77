// Which names the clean-up of staging copies may remove: only the form the
// program itself gives a file beside the message, a name no person gives
// one; the sysop's files that merely look alike stay, and so does a copy
// another run holds.
#include "run/replace_message.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "dos/path.h"
#include "dos/system.h"
#include "support/temp_dir.h"

namespace run {
namespace {

struct NameCase {
  const char* name;
  bool staging;
};

const NameCase kNames[] = {
    {".$$Abc123", true},
    {".$$000000", true},
    {".$$ZZZZZZ", true},
    {".$$abcdef", true},
    // The sysop's, or anyone's: what a person may call a file.
    {".Tmconfig", false},
    {".TmDRAFT1", false},
    {".TmAbc123", false},
    {"Tempmsg.$$$", false},
    {"input.msg", false},
    {"$$Abc123", false},
    {".$Abc1234", false},
    // Another length, or a byte that is no letter or digit.
    {".$$Abc12", false},
    {".$$Abc1234", false},
    {".$$", false},
    {".$$Abc-23", false},
    {".$$Abc.23", false},
    {".$$Abc 23", false},
    {".$$Abc$23", false},
    {".$$\x82"
     "bc123",
     false},
};

TEST(StagingNames, OnlyTheProgramsOwnFormIsAStagingName) {
  for (const NameCase& c : kNames) EXPECT_EQ(IsStagingName(c.name), c.staging) << c.name;
}

TEST(StagingNames, TheCleanUpRemovesOnlyUnheldCopiesOfThatForm) {
  testing_support::TempDir dir;
  std::set<std::string> kept = {"held copy"};
  for (const NameCase& c : kNames) {
    // Only names every system can hold.
    if (std::string_view(c.name).find_first_of(" \x82") != std::string_view::npos) continue;
    dir.Write(c.name, "x");
    if (!c.staging) kept.insert(c.name);
  }
  // A copy a run holds (locked) stays, whatever its name.
  dos::System& os = dos::OperatingSystem();
  std::string live;
  int handle = -1;
  ASSERT_EQ(os.CreateUnique(dir / std::string(kStagingPrefix), &live, &handle), 0);
  bool taken = false;
  ASSERT_EQ(os.TryLock(handle, &taken), 0);
  ASSERT_TRUE(taken);
  RemoveAbandonedCopies(dir.path() + std::string(1, dos::PlatformPaths().separator));
  std::set<std::string> left = testing_support::FileNamesIn(dir.path());
  EXPECT_TRUE(left.erase(live.substr(live.size() - 9)) == 1) << "the held copy was removed";
  kept.erase("held copy");
  EXPECT_EQ(left, kept);
  EXPECT_EQ(os.UnlockAndClose(handle), 0);
}

}  // namespace
}  // namespace run
