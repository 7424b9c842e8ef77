#include "run/run_state.h"

#include "dos/io_failure.h"
#include "dos/system.h"

namespace run {

RunState Run;

void ReleaseDirectoryLock() {
  if (Run.DirectoryLock < 0) return;
  int lock = Run.DirectoryLock;
  Run.DirectoryLock = -1;
  dos::Check(dos::Sys().Unlock(lock));
}

}  // namespace run
