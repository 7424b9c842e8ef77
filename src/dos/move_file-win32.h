// The one call that renames a file on Windows (MoveFileExA unless a test
// puts a stand-in in its place, to make the move fail in the ways a real
// disk, network or other program can and Wine cannot).
#pragma once

#include <windows.h>

namespace dos {

using MoveFileCall = BOOL(WINAPI*)(LPCSTR from, LPCSTR to, DWORD flags);

// Null puts MoveFileExA back.
void SetMoveFile(MoveFileCall call);

}  // namespace dos
