// The calls that rename and read a file on Windows (MoveFileExA and
// ReadFile unless a test puts stand-ins in their place, to make them fail
// or come back in the ways a real disk, network, console or other program
// can and Wine cannot).
#pragma once

#include <windows.h>

namespace dos {

using MoveFileCall = BOOL(WINAPI*)(LPCSTR from, LPCSTR to, DWORD flags);
using ReadFileCall = BOOL(WINAPI*)(HANDLE file, LPVOID buffer, DWORD length, LPDWORD got,
                                   LPOVERLAPPED overlapped);

// Null puts the system's own call back.
void SetMoveFile(MoveFileCall call);
void SetReadFile(ReadFileCall call);

}  // namespace dos
