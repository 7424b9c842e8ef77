// Whether the file system under a test's directory takes names beyond
// ASCII. Windows always does; Wine stores each name as a Unix file name in
// the encoding of its locale, and with no UTF-8 locale (LANG unset,
// LC_ALL=C) it cannot write a u-umlaut or a sigma at all.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace testing_support {

// Why names beyond ASCII cannot be made in `dir` (UTF-16), or nothing when
// they can: a test of such names skips with the reason.
inline std::optional<std::string> WhyNoNonAsciiNames(const std::wstring& dir) {
  std::wstring probe = dir + L"\\probe-\u00fc\u03a3";
  if (CreateDirectoryW(probe.c_str(), nullptr)) {
    RemoveDirectoryW(probe.c_str());
    return std::nullopt;
  }
  DWORD error = GetLastError();
  return "the file system cannot take a name with u-umlaut and sigma here (error " +
         std::to_string(error) + "; under Wine, run it in a UTF-8 locale, e.g. LC_ALL=C.UTF-8)";
}

}  // namespace testing_support
