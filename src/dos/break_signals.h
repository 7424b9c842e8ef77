// Ctrl-Break and the host hanging up end the run at once with status 255,
// standard output flushed and no failure line: on POSIX SIGINT, SIGTERM and
// SIGHUP, on Windows Ctrl-C, Ctrl-Break and the console closing.
#pragma once

namespace dos {

constexpr int kBreakStatus = 255;

void InstallBreakHandlers();

}  // namespace dos
