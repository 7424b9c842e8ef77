// Ctrl-C, Ctrl-Break and the console window closing end the run at once
// with status 255, standard output flushed and no failure line. Windows
// runs the control handler on a thread of its own: it waits until no write
// to standard output is under way, stops the main thread, writes out what
// is still buffered and ends the process.
#include <windows.h>

#include "dos/break_signals.h"
#include "dos/console.h"
#include "dos/io_failure.h"
#include "dos/output_lock-win32.h"

namespace dos {
namespace {

// A write to standard output that does not end within this time has a
// reader that stopped reading; the run ends without waiting for it.
constexpr unsigned long kWriteWait = 2000;

HANDLE main_thread = nullptr;

BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
      break;
    default:
      return FALSE;
  }
  bool locked = TryLockOutput(kWriteWait);
  if (main_thread != nullptr) {
    SuspendThread(main_thread);
    // SuspendThread only asks; the context is there once the thread stands.
    CONTEXT context = {};
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(main_thread, &context);
  }
  if (locked && ConsoleIsOpen()) {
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
  if (const char* scratch = ScratchFile()) DeleteFileA(scratch);
  TerminateProcess(GetCurrentProcess(), kBreakStatus);
  return TRUE;
}

}  // namespace

void InstallBreakHandlers() {
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread,
                  THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, 0);
  // A host that started the run in a new process group turned Ctrl-C off
  // for it; the board's callers still break with it.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

}  // namespace dos
