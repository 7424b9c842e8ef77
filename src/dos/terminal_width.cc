#include "dos/terminal_width.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace dos {
namespace {

constexpr int kUsualColumns = 80;

}  // namespace

int StandardOutputColumns() {
#ifdef _WIN32
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return kUsualColumns;
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
#else
  if (!isatty(STDOUT_FILENO)) return 0;
  struct winsize size = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return kUsualColumns;
  int columns = size.ws_col;
#endif
  return columns > 0 ? columns : kUsualColumns;
}

}  // namespace dos
