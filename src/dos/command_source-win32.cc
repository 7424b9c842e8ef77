// On Windows the command tail is the process's own command line after the
// program's name, exactly as the host wrote it: the C runtime's argv would
// already have taken the quotes out. It is taken in the board's code page,
// the OEM one, in which the file calls take names.
#include <windows.h>

#include <cwchar>

#include "dos/command_line.h"
#include "dos/oem_text-win32.h"

namespace dos {

void TakeCommandLine(int, const char* const*) {
  const wchar_t* wide = GetCommandLineW();
  std::string line = wide ? OemFromWide(wide, std::wcslen(wide)) : std::string();
  SetCommandTail(CommandTailOf(line));
}

}  // namespace dos
