// The board's bytes are the OEM code page's (437 on a US system), as DOS
// programs saw them: names reach the file calls in that code page. The
// environment, which the system keeps in UTF-16, is turned into it once;
// the command line is taken as the bytes the board wrote (AnsiFromWide). A character the code page
// lacks becomes "?", which no file name may hold, so it can never name some other file by a
// look-alike.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace dos {

// Text the system keeps in UTF-16 in the bytes of `code_page` (CP_OEMCP or
// CP_ACP), never by a look-alike.
inline std::string BytesFromWide(UINT code_page, const wchar_t* text, size_t length) {
  if (length == 0) return {};
  // A system set to UTF-8 throughout has every character, and takes
  // neither flags nor a default character.
  bool utf8 = (code_page == CP_OEMCP ? GetOEMCP() : GetACP()) == CP_UTF8;
  DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* missing = utf8 ? nullptr : "?";
  int wide_length = static_cast<int>(length);
  int size = WideCharToMultiByte(code_page, flags, text, wide_length, nullptr, 0, missing, nullptr);
  if (size <= 0) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(code_page, flags, text, wide_length, bytes.data(), size, missing, nullptr);
  return bytes;
}

inline std::string OemFromWide(const wchar_t* text, size_t length) {
  return BytesFromWide(CP_OEMCP, text, length);
}

// The bytes a program that starts others with byte strings wrote
// (CreateProcessA, as a board does): the system took them in the ANSI code
// page, and they come back from the UTF-16 it made of them unchanged.
inline std::string AnsiFromWide(const wchar_t* text, size_t length) {
  return BytesFromWide(CP_ACP, text, length);
}

// The other way, for those that hand such bytes to the system as text (the
// tests' stand-in board does).
inline std::wstring WideFromOem(const std::string& oem) {
  if (oem.empty()) return {};
  int length = static_cast<int>(oem.size());
  int size = MultiByteToWideChar(CP_OEMCP, 0, oem.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_OEMCP, 0, oem.data(), length, wide.data(), size);
  return wide;
}

// Bytes in the ANSI code page as the system takes them from a program
// that hands it byte strings (CreateProcessA does this with its command
// line); the tests' stand-in board starts programs so.
inline std::wstring WideFromAnsi(std::string_view ansi) {
  if (ansi.empty()) return {};
  int length = static_cast<int>(ansi.size());
  int size = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, wide.data(), size);
  return wide;
}

// Text in the ANSI code page (what the C runtime makes of the command
// line) spelled in the OEM one.
inline std::string OemFromAnsi(std::string_view ansi) {
  std::wstring wide = WideFromAnsi(ansi);
  return OemFromWide(wide.data(), wide.size());
}

}  // namespace dos
