// Ctrl-C, Ctrl-Break and the console window closing end the run at once
// with status 255, standard output flushed and no failure line. Windows
// runs the control handler on a thread of its own, beside the main thread,
// which goes on meanwhile: so the handler does nothing that could wait for
// the main thread, beyond the write to standard output that may be under
// way, and only for so long by the clock. It takes the output lock and
// keeps it, so that the main thread writes nothing more (its next write
// waits for a lock that never comes free); writes out what is still
// buffered; removes the half-made copy beside a message on another drive,
// by name, so that once that copy has taken the message's place the call
// finds nothing; and ends the process.
#include <windows.h>

#include "dos/break_signals.h"
#include "dos/console.h"
#include "dos/file_calls-win32.h"
#include "dos/io_failure.h"
#include "dos/output_lock-win32.h"

namespace dos {
namespace {

// A write to standard output that does not end within this time has a
// reader that stopped reading; the run ends without waiting for it.
constexpr unsigned long kWriteWait = 2000;

LONG ending = 0;

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      break;
    default:
      return FALSE;
  }
  // A second event while the first ends the run waits for it.
  if (InterlockedExchange(&ending, 1) != 0) {
    for (;;) Sleep(INFINITE);
  }
  if (TryLockOutput(kWriteWait) && ConsoleIsOpen()) {
    std::string_view pending = Console().pending();
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    const char* p = pending.data();
    size_t left = pending.size();
    while (left > 0) {
      DWORD n = 0;
      DWORD want = left > 32 * 1024 ? 32 * 1024 : static_cast<DWORD>(left);
      if (!WriteFile(out, p, want, &n, nullptr) || n == 0) break;
      p += n;
      left -= n;
    }
  }
  // The staging copy is held open without sharing its deletion: marked
  // through its handle, it goes as the process ends.
  if (const char* scratch = StagingCopy()) {
    if (StagingCopyHandle() < 0 || !MarkForDeletion(StagingCopyHandle())) DeleteFileA(scratch);
  }
  TerminateProcess(GetCurrentProcess(), kBreakStatus);
  return TRUE;
}

}  // namespace

void InstallBreakHandlers() {
  // A host that started the run with Ctrl-C turned off (a new process group
  // has it so) keeps it off: Ctrl-Break and closing the console still end
  // the run.
  SetConsoleCtrlHandler(OnControl, TRUE);
}

}  // namespace dos
