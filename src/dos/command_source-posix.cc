// POSIX hands the program its arguments already split; they are joined
// into the command tail again.
#include "dos/command_line.h"

namespace dos {

void TakeCommandLine(int argc, const char* const* argv) {
  SetCommandLine(argc, argv);
}

}  // namespace dos
