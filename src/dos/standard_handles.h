// Standard input, output and error as the run relies on them.
#pragma once

namespace dos {

// Makes sure the standard input, output and error handles are open (on the
// null device when the host gave none: handles 0, 1 and 2 on POSIX, the
// process's standard handles on Windows), so that no file the run opens
// can take the place of standard output and receive the console texts.
void ReserveStandardHandles();

// A write to a pipe whose reader has gone fails with a code, as every other
// failed write does, rather than ending the process with a signal (POSIX's
// SIGPIPE; Windows has none).
void FailWritesToClosedPipes();

}  // namespace dos
