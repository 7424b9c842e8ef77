// Ctrl-Break and the host hanging up: SIGINT, SIGTERM and SIGHUP end the run
// at once with status 255, standard output flushed and no failure line.
#pragma once

namespace dos {

constexpr int kBreakStatus = 255;

void InstallBreakHandlers();

// Makes sure handles 0, 1 and 2 are open (on the null device when the host
// gave none), so that no file the run opens can take the place of standard
// output and receive the console texts.
void ReserveStandardHandles();

}  // namespace dos
