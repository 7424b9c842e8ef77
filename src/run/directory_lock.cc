#include "run/directory_lock.h"

#include <algorithm>
#include <string>

#include "dos/console.h"
#include "dos/failure_code.h"
#include "dos/io_failure.h"
#include "dos/system.h"
#include "run/run_state.h"

namespace run {
namespace {

// The first retries come quickly, as another node's run is usually short;
// later ones settle at a few a second.
constexpr uint32_t kFirstPause = 1;
constexpr uint32_t kLongestPause = 64;

// Opens the lock (OpenLock), and when another account's file is in the way,
// says whose before the failure line: this account cannot remove it, and
// every run of the board's user would end the same way until it is gone.
void OpenDirectoryLock(dos::System& sys, int* lock) {
  int code = sys.OpenLock(kLockName, lock);
  if (code == dos::kAccessDenied) {
    std::string owner = sys.OtherAccountOwning(kLockName);
    if (!owner.empty()) {
      dos::TextWriter& out = dos::Console();
      out.WriteText(
          std::string(kLockName) + " belongs to the account " + owner +
          ", not this one: it must be removed, and the board's account then makes its own.");
      out.WriteLine();
    }
  }
  dos::Check(code);
}

}  // namespace

void TakeDirectoryLock() {
  dos::System& sys = dos::Sys();
  int lock = -1;
  OpenDirectoryLock(sys, &lock);
  // The wait is measured against the clock, not added up from the pauses:
  // a pause may last longer than asked.
  const uint64_t deadline = sys.MonotonicMilliseconds() + kLockWaitMilliseconds;
  uint32_t pause = kFirstPause;
  for (;;) {
    bool taken = false;
    dos::Check(sys.TryLock(lock, &taken));
    // The name must still lead to the file locked. One removed while
    // another run held it (by a sysop, a clean-up) is no lock any more:
    // the next run makes a new one under the name, and takes that. So let
    // go, open what the name holds now and try again.
    if (taken && sys.IsSameFile(lock, kLockName)) break;
    if (taken) {
      dos::Check(sys.UnlockAndClose(lock));
      lock = -1;
      OpenDirectoryLock(sys, &lock);
    }
    uint64_t now = sys.MonotonicMilliseconds();
    if (now >= deadline)
      dos::IoFailureSaying("Another node held the working directory too long.", dos::kAccessDenied);
    sys.Sleep(static_cast<uint32_t>(std::min<uint64_t>(pause, deadline - now)));
    pause = std::min(pause * 2, kLongestPause);
  }
  Run.DirectoryLock = lock;
}

bool HoldsDirectoryLock() {
  return Run.DirectoryLock >= 0 && dos::Sys().IsSameFile(Run.DirectoryLock, kLockName);
}

void ReleaseDirectoryLock() {
  if (Run.DirectoryLock < 0) return;
  int lock = Run.DirectoryLock;
  Run.DirectoryLock = -1;
  dos::Check(dos::Sys().UnlockAndClose(lock));
}

}  // namespace run
