// Ctrl-Break and the host hanging up: SIGINT, SIGTERM and SIGHUP end the run
// at once with status 255, standard output flushed and no failure line.
#pragma once

namespace dos {

constexpr int kBreakStatus = 255;

void InstallBreakHandlers();

}  // namespace dos
