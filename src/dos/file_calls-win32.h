// The calls that rename and read a file on Windows (MoveFileExA,
// ReadFile and, for a move of an open file by its handle,
// SetFileInformationByHandle, unless a test puts stand-ins in their place,
// to make them fail or come back in the ways a real disk, network, console
// or other program can and Wine cannot).
#pragma once

#include <windows.h>

namespace dos {

using MoveFileCall = BOOL(WINAPI*)(LPCSTR from, LPCSTR to, DWORD flags);
using ReadFileCall = BOOL(WINAPI*)(HANDLE file, LPVOID buffer, DWORD length, LPDWORD got,
                                   LPOVERLAPPED overlapped);
using SetFileInformationCall = BOOL(WINAPI*)(HANDLE file, FILE_INFO_BY_HANDLE_CLASS what,
                                             LPVOID information, DWORD size);

// Null puts the system's own call back.
void SetMoveFile(MoveFileCall call);
void SetReadFile(ReadFileCall call);
void SetRenameByHandle(SetFileInformationCall call);

// Marks the file open as `handle` (a System handle with DELETE access) to
// be deleted when its last handle closes: how a run that is stopped removes
// a file that it holds open without sharing its deletion.
bool MarkForDeletion(int handle);

}  // namespace dos
