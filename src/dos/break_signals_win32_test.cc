// The control handler on Windows runs on a thread of its own while the
// main thread goes on: it must end the run whatever the main thread holds.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h:
#include <tlhelp32.h>

#include <string>

#include "dos/break_signals.h"
#include "dos/io_failure.h"
#include "dos/output_lock-win32.h"
#include "support/child_run.h"
#include "support/temp_dir.h"

namespace dos {
namespace {

// The threads of this process just now.
int ThreadCount() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  int count = 0;
  for (bool more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  CloseHandle(snapshot);
  return count;
}

TEST(BreakHandlerOnWindows, EndsTheRunWhileTheMainThreadHoldsTheHeapLock) {
  // The main thread is in the middle of an allocation (it holds the heap's
  // lock) when Ctrl-C comes, during the copy beside a message on another
  // drive. A handler that stopped the main thread there and then erased
  // the copy (which allocates) would wait for ever.
  testing_support::TempDir dir;
  const std::string scratch = dir.Write(".Tempmsg.half", "half a copy");
  testing_support::Outcome r = testing_support::RunCodeInChild([&] {
    // A console of the child's own, so that the Ctrl-C reaches it alone.
    FreeConsole();
    AllocConsole();
    SetConsoleCtrlHandler(nullptr, FALSE);
    InstallBreakHandlers();
    SetStagingCopy(scratch);
    // The handler is made to wait for a write of the main thread's (the
    // output lock), so that it runs before the heap's lock is taken: a
    // thread that is only starting would wait for that lock itself.
    LockOutput();
    const int threads = ThreadCount();
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    const ULONGLONG until = GetTickCount64() + 5000;
    while (ThreadCount() <= threads && GetTickCount64() < until) Sleep(5);
    HANDLE heap = GetProcessHeap();
    HeapLock(heap);
    UnlockOutput();
    // Held a while after the handler went on, then let go, as an
    // allocation would.
    Sleep(300);
    HeapUnlock(heap);
    for (;;) Sleep(INFINITE);
  });
  EXPECT_TRUE(r.exited && r.status == kBreakStatus) << testing_support::Describe(r);
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(testing_support::Exists(scratch)) << "the half-made copy was left";
}

}  // namespace
}  // namespace dos
