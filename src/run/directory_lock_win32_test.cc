// The runs' shared wait for the directory lock, over the Windows lock file:
// a run waits while another handle holds Huemark.lck, and goes on as soon
// as it is let go, and it gives up a minute after it began by the clock,
// however long each pause took. The pauses and the clock go through the
// system, so they are counted here rather than slept.
#include <gtest/gtest.h>
#include <windows.h>

#include "dos/io_failure.h"
#include "dos/system.h"
#include "run/directory_lock.h"
#include "run/run_state.h"
#include "support/child_run.h"
#include "support/scoped_chdir.h"
#include "support/scoped_system.h"
#include "support/temp_dir.h"

namespace run {
namespace {

// Lets the other holder's lock go after a number of pauses.
class ReleasingAfterPauses : public dos::SystemWrapper {
 public:
  explicit ReleasingAfterPauses(int holder, int pauses)
      : SystemWrapper(&dos::OperatingSystem()), holder_(holder), pauses_(pauses) {}

  void Sleep(uint32_t milliseconds) override {
    waited += milliseconds;
    if (++paused == pauses_ && holder_ >= 0) {
      EXPECT_EQ(target()->Unlock(holder_), 0);
      holder_ = -1;
    }
  }
  uint64_t MonotonicMilliseconds() override { return waited; }

  uint32_t waited = 0;
  int paused = 0;

 private:
  int holder_;
  int pauses_;
};

TEST(DirectoryLockOnWindows, WaitsForTheHolderAndGoesOnWhenItLetsGo) {
  testing_support::TempDir dir;
  testing_support::ScopedChdir in(dir.path());
  dos::System& os = dos::OperatingSystem();
  int holder = -1;
  bool taken = false;
  ASSERT_EQ(os.OpenLock(kLockName, &holder), 0);
  ASSERT_EQ(os.TryLock(holder, &taken), 0);
  ASSERT_TRUE(taken);

  ReleasingAfterPauses system(holder, 12);
  {
    testing_support::ScopedSystem use(&system);
    TakeDirectoryLock();
    EXPECT_GE(run::Run.DirectoryLock, 0);
    EXPECT_EQ(system.paused, 12) << "the run went on while the lock was held, or waited on";
    EXPECT_LT(system.waited, kLockWaitMilliseconds);
    ReleaseDirectoryLock();
  }
  EXPECT_EQ(run::Run.DirectoryLock, -1);

  // Let go, the lock is taken at once.
  ReleasingAfterPauses idle(-1, 0);
  testing_support::ScopedSystem use(&idle);
  TakeDirectoryLock();
  EXPECT_EQ(idle.paused, 0);
  ReleaseDirectoryLock();
}

// Every pause lasts 15 ms longer than asked, as a stock Windows rounds a
// Sleep up to its timer; a run still waiting on the clock well past the
// minute ends the child with kReturned + 1.
class SlowPauses : public dos::SystemWrapper {
 public:
  SlowPauses() : SystemWrapper(&dos::OperatingSystem()) {}
  void Sleep(uint32_t milliseconds) override {
    asked += milliseconds;
    now += milliseconds + 15;
    if (now > kLockWaitMilliseconds + 1000) ExitProcess(testing_support::kReturned + 1);
  }
  uint64_t MonotonicMilliseconds() override { return now; }

  uint64_t asked = 0;
  uint64_t now = 0;
};

TEST(DirectoryLockOnWindows, GivesUpAMinuteAfterItBeganByTheClockNotByThePausesAskedFor) {
  testing_support::TempDir dir;
  testing_support::ScopedChdir in(dir.path());
  dos::System& os = dos::OperatingSystem();
  int holder = -1;
  bool taken = false;
  // No ASSERT before the child's call: the child, which runs the test
  // again up to it, finds the lock held (by this test) and must go on.
  EXPECT_EQ(os.OpenLock(kLockName, &holder), 0);
  EXPECT_EQ(os.TryLock(holder, &taken), 0);
  EXPECT_TRUE(taken);
  testing_support::Outcome r = testing_support::RunCodeInChild([] {
    static SlowPauses system;
    dos::SetSystem(&system);
    TakeDirectoryLock();
  });
  EXPECT_TRUE(r.exited && r.status == 5) << testing_support::Describe(r);
  EXPECT_EQ(r.out,
            "Another node held the working directory too long.\r\n" + dos::FailureLine(5) + "\r\n");
  os.Unlock(holder);
}

}  // namespace
}  // namespace run
