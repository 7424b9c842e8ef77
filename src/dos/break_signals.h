// Ctrl-Break and the host hanging up end the run at once with status 255,
// standard output flushed and no failure line: on POSIX SIGINT, SIGTERM and
// SIGHUP, on Windows Ctrl-C, Ctrl-Break and the console closing.
#pragma once

namespace dos {

constexpr int kBreakStatus = 255;

void InstallBreakHandlers();

// Makes sure the standard input, output and error handles are open (on the
// null device when the host gave none), so that no file the run opens can
// take the place of standard output and receive the console texts.
void ReserveStandardHandles();

}  // namespace dos
