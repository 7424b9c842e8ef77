// The runs' turns at the directory lock, over the system's own lock file: a
// run waits while another handle holds Huemark.lck and goes on as soon as it
// is let go (the wait's pauses go through the system, so they are counted
// here rather than slept); and the lock a run takes is the file the name
// leads to when it is taken: a lock file removed and made anew between a
// run's opening of it and its taking (while another run held it) is let
// go, and the one the name leads to now is taken instead.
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
      EXPECT_EQ(target()->UnlockAndClose(holder_), 0);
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

// Its first OpenLock opens another file than the one named, as a run finds
// it when the lock file it opened was removed and replaced meanwhile.
class ReplacedLockSystem : public dos::SystemWrapper {
 public:
  ReplacedLockSystem() : SystemWrapper(&dos::OperatingSystem()) {}
  int OpenLock(const std::string& name, int* handle) override {
    ++opened;
    return target()->OpenLock(opened == 1 ? "removed.lck" : name, handle);
  }
  int UnlockAndClose(int handle) override {
    ++unlocked;
    return target()->UnlockAndClose(handle);
  }
  int opened = 0;
  int unlocked = 0;
};

TEST(DirectoryLock, ALockWhoseNameLeadsElsewhereWhenTakenIsLetGoAndTheNamedOneTaken) {
  testing_support::TempDir dir;
  testing_support::ScopedChdir in(dir.path());
  ReplacedLockSystem system;
  testing_support::ScopedSystem use(&system);
  TakeDirectoryLock();
  EXPECT_EQ(system.opened, 2) << "the lock was not opened again";
  EXPECT_EQ(system.unlocked, 1) << "the stale lock was not let go";
  EXPECT_TRUE(HoldsDirectoryLock());
  ReleaseDirectoryLock();
  EXPECT_FALSE(HoldsDirectoryLock());
}

TEST(DirectoryLock, ALockIsHeldOnlyWhileItsNameLeadsToIt) {
  testing_support::TempDir dir;
  testing_support::ScopedChdir in(dir.path());
  ReplacedLockSystem system;
  system.opened = 1;  // no stale file: the named one from the start
  testing_support::ScopedSystem use(&system);
  TakeDirectoryLock();
  EXPECT_TRUE(HoldsDirectoryLock());
  // The name taken by another file while the lock is held. Where the
  // system keeps a lock file in place while it is open, that cannot be.
  if (dos::OperatingSystem().Rename(kLockName, "moved.lck") != 0) {
    ReleaseDirectoryLock();
    GTEST_SKIP() << "the system keeps an open lock file from being moved";
  }
  int other = -1;
  ASSERT_EQ(dos::OperatingSystem().OpenLock(kLockName, &other), 0);
  EXPECT_FALSE(HoldsDirectoryLock());
  EXPECT_EQ(dos::OperatingSystem().UnlockAndClose(other), 0);
  ReleaseDirectoryLock();
}

}  // namespace
}  // namespace run
