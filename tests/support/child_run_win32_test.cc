// RunCodeInChild on Windows, where the child is the test program run again
// up to the call: a re-run that goes another way on its way there fails
// the test and says how.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/child_run.h"
#include "support/rerun_child-win32.h"

namespace testing_support {
namespace {

TEST(RunCodeInChildWin32, ARerunThatEndsBeforeTheCallFailsTheTest) {
  if (InRerunChild()) return;  // the way only the re-run takes
  EXPECT_NONFATAL_FAILURE(RunCodeInChild([] {}), "it ended before its call 1");
}

TEST(RunCodeInChildWin32, ARerunThatMeetsAnotherCallFirstFailsTheTest) {
  if (InRerunChild()) {
    RunCodeInChild([] {});
    return;
  }
  EXPECT_NONFATAL_FAILURE(RunCodeInChild([] {}), "the parent's at");
}

TEST(RunCodeInChildWin32, AnAssertionThatFailsInTheRerunAloneIsNamed) {
  ASSERT_FALSE(InRerunChild()) << "only in the re-run";
  EXPECT_NONFATAL_FAILURE(RunCodeInChild([] {}), "only in the re-run");
}

}  // namespace
}  // namespace testing_support
