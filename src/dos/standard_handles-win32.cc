#include <windows.h>

#include "dos/standard_handles.h"

namespace dos {
namespace {

void ReserveHandle(DWORD which, DWORD access) {
  HANDLE current = GetStdHandle(which);
  if (current != nullptr && current != INVALID_HANDLE_VALUE) return;
  HANDLE null_device = CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
  if (null_device != INVALID_HANDLE_VALUE) SetStdHandle(which, null_device);
}

}  // namespace

void ReserveStandardHandles() {
  ReserveHandle(STD_INPUT_HANDLE, GENERIC_READ);
  ReserveHandle(STD_OUTPUT_HANDLE, GENERIC_WRITE);
  ReserveHandle(STD_ERROR_HANDLE, GENERIC_WRITE);
}

void FailWritesToClosedPipes() {}

}  // namespace dos
