// Paths and search lists as the platform's own boards spell them: "/" and
// ":" on POSIX, "\" and ";" on Windows. Tests write their paths with "/"
// and turn them into the platform's spelling where the program reads them.
#pragma once

#include <algorithm>
#include <string>

namespace testing_support {

#ifdef _WIN32
inline constexpr char kDirSeparator = '\\';
inline constexpr char kListSeparator = ';';
#else
inline constexpr char kDirSeparator = '/';
inline constexpr char kListSeparator = ':';
#endif

// `path` with each "/" as the platform's separator.
inline std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '/', kDirSeparator);
  return path;
}

}  // namespace testing_support
