// How a line typed at the keyboard arrives. A POSIX terminal ends it with
// LF alone, which the reader of standard input takes as the board's CR; a
// Windows console already gives CR LF.
#pragma once

namespace dos {

// True when Enter at a terminal gives LF alone.
bool KeyboardEnterIsLf();

}  // namespace dos
