// A node that finds the working directory's lock held waits for it only so
// long: a minute, on a clock that moves only by what the run sleeps, so
// that the test needs no real minute. Another node really holds the lock meanwhile: this test,
// through the lock file, as a run would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "dos/system.h"
#include "run_results.h"
#include "support/board_lock-posix.h"
#include "support/child_run.h"

namespace reliability {
namespace {

constexpr uint64_t kMinute = 60 * 1000;

// Sleeps without taking any time, adding up what was asked for where the
// test can read it; when `release_after` is reached, the other node lets the
// lock go.
class ClockSystem : public dos::SystemWrapper {
 public:
  ClockSystem(uint64_t* slept, int holder, uint64_t release_after)
      : SystemWrapper(&dos::OperatingSystem()),
        slept_(slept),
        holder_(holder),
        release_after_(release_after) {}

  void Sleep(uint32_t milliseconds) override {
    *slept_ += milliseconds;
    // The holder's open file is shared with this child: unlocking it here
    // ends the other node's hold.
    if (release_after_ != 0 && *slept_ >= release_after_) testing_support::UnlockFirstByte(holder_);
  }
  // The clock moves only by what was slept.
  uint64_t MonotonicMilliseconds() override { return *slept_; }

 private:
  uint64_t* slept_;
  int holder_;
  uint64_t release_after_;
};

class LockWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::WriteFile(dir_ / "settings.txt", "7\r\n3\r\n.\r\n");
    testing_support::WriteFile(dir_ / "Taglines.Txt", "T\r\n");
    testing_support::WriteFile(dir_ / "input.msg", kMessage, 0640);
    holder_ = testing_support::HoldLockFile(dir_ / kLockName);
    ASSERT_GE(holder_, 0);
    void* shared =
        mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    slept_ = static_cast<uint64_t*>(shared);
    *slept_ = 0;
  }
  void TearDown() override {
    if (slept_) munmap(slept_, sizeof(uint64_t));
    if (holder_ >= 0) close(holder_);
  }

  Outcome Run(uint64_t release_after) {
    ClockSystem system(slept_, holder_, release_after);
    Invocation in;
    in.cwd = dir_.path();
    in.args = {"input.msg", "settings.txt"};
    in.timeout = std::chrono::seconds(30);
    return testing_support::RunHuemarkInChild(in, &system);
  }

  const std::string kMessage = "Hello |14there\r\n";
  TempDir dir_;
  int holder_ = -1;
  uint64_t* slept_ = nullptr;
};

TEST_F(LockWaitTest, AfterAMinuteTheRunTellsWhyAndEndsWithCode5TouchingNothing) {
  Outcome r = Run(0);
  EXPECT_TRUE(r.exited && r.status == 5) << Describe(r);
  EXPECT_EQ(r.out,
            kBanner + "Another node held the working directory too long.\r\n" + FailureOutput(5));
  EXPECT_EQ(*slept_, kMinute) << "the wait, in milliseconds";
  EXPECT_EQ(testing_support::ReadFile(dir_ / "input.msg"), kMessage);
  EXPECT_EQ(StrayFiles(dir_.path(), {"settings.txt", "Taglines.Txt", "input.msg", kLockName}), "");
  EXPECT_EQ(LockFileProblems(dir_.path()), "");
}

TEST_F(LockWaitTest, ALockLetGoWithinTheMinuteIsTakenAndTheRunGoesOn) {
  for (uint64_t release_after : {uint64_t{1}, uint64_t{30 * 1000}, kMinute - 1}) {
    ASSERT_TRUE(testing_support::LockFirstByte(holder_));
    testing_support::WriteFile(dir_ / "input.msg", kMessage, 0640);
    *slept_ = 0;
    Outcome r = Run(release_after);
    EXPECT_TRUE(r.exited && r.status == 0) << release_after << ": " << Describe(r);
    EXPECT_EQ(r.out, kBanner + Thanks("")) << release_after;
    EXPECT_GE(*slept_, release_after);
    EXPECT_LE(*slept_, kMinute);  // the last try comes at the minute itself
    EXPECT_EQ(testing_support::ReadFile(dir_ / "input.msg"),
              ColourisedWithTagline(kMessage, "\0037", "\0033", "T"))
        << release_after;
  }
}

}  // namespace
}  // namespace reliability
