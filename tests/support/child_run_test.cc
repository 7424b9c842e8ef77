// The child runner itself: each call's body runs in a child of its own,
// whose output and ending come back to the test.
#include "support/child_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {
namespace {

TEST(RunCodeInChild, EachCallRunsItsOwnBody) {
  Outcome first = RunCodeInChild([] {
    std::printf("first");
    std::fflush(stdout);
  });
  Outcome second = RunCodeInChild([] {
    std::printf("second");
    std::fflush(stdout);
    std::exit(3);
  });
  EXPECT_TRUE(first.exited && first.status == kReturned) << Describe(first);
  EXPECT_EQ(first.out, "first");
  EXPECT_TRUE(second.exited && second.status == 3) << Describe(second);
  EXPECT_EQ(second.out, "second");
}

}  // namespace
}  // namespace testing_support
