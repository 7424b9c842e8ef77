// On Windows the command tail is the process's own command line after the
// program's name, exactly as the host wrote it: the C runtime's argv would
// already have taken the quotes out.
#include <windows.h>

#include "dos/command_line.h"

namespace dos {

void TakeCommandLine(int, const char* const*) {
  const char* line = GetCommandLineA();
  SetCommandTail(CommandTailOf(line ? line : ""));
}

}  // namespace dos
