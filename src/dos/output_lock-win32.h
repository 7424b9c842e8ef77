// On Windows a console control handler runs on a thread of its own, beside
// the one that writes the run's output. Every write to standard output holds
// this lock, so the handler, which takes it before it writes what is still
// buffered and ends the process, never cuts a write in half.
#pragma once

namespace dos {

void LockOutput();
// False when the lock did not come free within `milliseconds`.
bool TryLockOutput(unsigned long milliseconds);
void UnlockOutput();

}  // namespace dos
