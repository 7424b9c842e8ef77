#include "dos/command_line.h"

#ifdef _WIN32
#include <windows.h>

#include <cwchar>

#include "dos/oem_text-win32.h"
#endif

namespace dos {
namespace {

std::vector<std::string> words;

bool IsSeparator(char byte) {
  return static_cast<unsigned char>(byte) <= 32;
}

}  // namespace

std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> result;
  size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && IsSeparator(tail[i])) ++i;
    size_t start = i;
    while (i < tail.size() && !IsSeparator(tail[i])) ++i;
    if (i > start) result.emplace_back(tail.substr(start, i - start));
  }
  return result;
}

void SetCommandLine(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  SetCommandTail(tail);
}

void SetCommandTail(std::string_view tail) {
  words = SplitCommandTail(tail);
}

std::string_view CommandTailOf(std::string_view command_line) {
  size_t end;
  if (!command_line.empty() && command_line[0] == '"') {
    end = command_line.find('"', 1);
    end = end == std::string_view::npos ? command_line.size() : end + 1;
  } else {
    end = command_line.find_first_of(" \t");
    if (end == std::string_view::npos) end = command_line.size();
  }
  return command_line.substr(end);
}

const std::string& CommandArgument(int n) {
  static const std::string kEmpty;
  if (n < 1 || static_cast<size_t>(n) > words.size()) return kEmpty;
  return words[static_cast<size_t>(n) - 1];
}

// POSIX hands the program its arguments already split; they are joined into
// the command tail again. On Windows the command tail is the process's own
// command line after the program's name, exactly as the host wrote it (the
// C runtime's argv would already have taken the quotes out), in the bytes
// the host wrote: a board writes the message's path in its own bytes, the
// OEM code page's, as the names in its settings file are, and starts the
// program with them as a byte string, which the system takes in the ANSI
// code page. Turned back into that code page they are the board's bytes
// again, and the file calls take them in the OEM one.
void TakeCommandLine([[maybe_unused]] int argc, [[maybe_unused]] const char* const* argv) {
#ifdef _WIN32
  const wchar_t* wide = GetCommandLineW();
  std::string line = wide ? AnsiFromWide(wide, std::wcslen(wide)) : std::string();
  SetCommandTail(CommandTailOf(line));
#else
  SetCommandLine(argc, argv);
#endif
}

}  // namespace dos
