// The board's bytes are the OEM code page's (437 on a US system), as DOS
// programs saw them: names reach the file calls in that code page, and the
// text the system keeps in UTF-16 (the command line, the environment) is
// turned into it once. A character the code page lacks becomes "?", which
// no file name may hold, so it can never name some other file by a
// look-alike.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace dos {

inline std::string OemFromWide(const wchar_t* text, size_t length) {
  if (length == 0) return {};
  // A system set to UTF-8 throughout has every character, and takes
  // neither flags nor a default character.
  bool utf8 = GetOEMCP() == CP_UTF8;
  DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* missing = utf8 ? nullptr : "?";
  int wide_length = static_cast<int>(length);
  int size = WideCharToMultiByte(CP_OEMCP, flags, text, wide_length, nullptr, 0, missing, nullptr);
  if (size <= 0) return {};
  std::string oem(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_OEMCP, flags, text, wide_length, oem.data(), size, missing, nullptr);
  return oem;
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

// Text in the ANSI code page (what the C runtime makes of the command
// line) spelled in the OEM one.
inline std::string OemFromAnsi(std::string_view ansi) {
  if (ansi.empty()) return {};
  int length = static_cast<int>(ansi.size());
  int size = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, wide.data(), size);
  return OemFromWide(wide.data(), wide.size());
}

}  // namespace dos
