// The runs' shared wait for the directory lock on Windows, whose Sleep
// rounds each pause up to its timer: a run gives up a minute after it
// began by the clock, however long each pause took. The pauses and the
// clock go through the system, so they are counted here rather than slept.
// The wait itself, on both platforms, is in directory_lock_test.cc.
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
  os.UnlockAndClose(holder);
}

}  // namespace
}  // namespace run
