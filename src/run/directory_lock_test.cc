// The lock a run takes is the file the name Huemark.lck leads to when it is
// taken: a lock file removed and made anew between a run's opening of it
// and its taking (while another run held it) is let go, and the one the
// name leads to now is taken instead.
#include "run/directory_lock.h"

#include <gtest/gtest.h>

#include "dos/system.h"
#include "run/run_state.h"
#include "support/scoped_chdir.h"
#include "support/scoped_system.h"
#include "support/temp_dir.h"

namespace run {
namespace {

// Its first OpenLock opens another file than the one named, as a run finds
// it when the lock file it opened was removed and replaced meanwhile.
class ReplacedLockSystem : public dos::SystemWrapper {
 public:
  ReplacedLockSystem() : SystemWrapper(&dos::OperatingSystem()) {}
  int OpenLock(const std::string& name, int* handle) override {
    ++opened;
    return target()->OpenLock(opened == 1 ? "removed.lck" : name, handle);
  }
  int Unlock(int handle) override {
    ++unlocked;
    return target()->Unlock(handle);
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
  EXPECT_EQ(dos::OperatingSystem().Unlock(other), 0);
  ReleaseDirectoryLock();
}

}  // namespace
}  // namespace run
