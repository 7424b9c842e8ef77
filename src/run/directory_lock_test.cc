// The runs' shared wait for the directory lock, over the system's own lock
// file: a run waits while another handle holds Huemark.lck, and goes on as
// soon as it is let go. The wait's pauses go through the system, so they are
// counted here rather than slept.
#include "run/directory_lock.h"

#include <gtest/gtest.h>

#include "dos/system.h"
#include "run/run_state.h"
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

  uint32_t waited = 0;
  int paused = 0;

 private:
  int holder_;
  int pauses_;
};

TEST(DirectoryLock, WaitsForTheHolderAndGoesOnWhenItLetsGo) {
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

}  // namespace
}  // namespace run
