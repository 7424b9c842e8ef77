#include <signal.h>
#include <unistd.h>

#include "dos/break_signals.h"
#include "dos/console.h"
#include "dos/io_failure.h"

namespace dos {
namespace {

void OnBreak(int) {
  // Only async-signal-safe calls from here on.
  if (ConsoleIsOpen()) {
    std::string_view pending = Console().pending();
    const char* p = pending.data();
    size_t left = pending.size();
    while (left > 0) {
      ssize_t n = write(1, p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
  }
  if (const char* scratch = StagingCopy()) unlink(scratch);
  _exit(kBreakStatus);
}

}  // namespace

void InstallBreakHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnBreak;
  sigfillset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  // A host that stops reading our output gets a failure code, not a kill.
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace dos
