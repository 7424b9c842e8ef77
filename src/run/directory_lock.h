// The turns that the runs sharing one working directory take at the
// temporary file. The lock is a file of the board's user in that directory,
// so only an account that may write there can take it, and a run waits for
// it only so long.
#pragma once

#include <cstdint>

namespace run {

inline constexpr const char* kLockName = "Huemark.lck";
// How long a run waits for another node to finish with the directory.
inline constexpr uint32_t kLockWaitMilliseconds = 60 * 1000;

// Takes the lock of the current directory, waiting up to
// kLockWaitMilliseconds for another node to let it go; after that, tells
// the caller and ends the run with code 5. The lock taken is the file the
// name leads to when it is taken.
void TakeDirectoryLock();
// True while this run holds the lock and the lock's name still leads to the
// file it locked (no one removed or replaced it meanwhile).
bool HoldsDirectoryLock();

// Lets other runs in this directory at the temporary file.
void ReleaseDirectoryLock();

}  // namespace run
