// How wide the terminal is that a standard handle writes to.
#pragma once

namespace dos {

// The columns of the terminal or console that standard output is, 0 when
// it is none (a pipe, a file); a terminal that does not say gives 80.
int StandardOutputColumns();

}  // namespace dos
