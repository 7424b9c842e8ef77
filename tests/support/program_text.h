// The lines the program writes to standard output, for tests to expect.
#pragma once

#include <cstdio>
#include <string>

namespace testing_support {

// The banner names the project's version (HUEMARK_VERSION, from CMake's
// project(VERSION)); the version test holds it to the package's.
inline const std::string kBanner =
    "\0039Huemark \0037" HUEMARK_VERSION "\0032 pipe colours for your board\r\n";

inline std::string Thanks(const std::string& name) {
  return "\0037Thanks\0032 " + name + "\0037...\r\n";
}

// The failure line with its CR LF, as the run writes it.
inline std::string FailureOutput(int code) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at 0000:0000.\r\n", code);
  return line;
}

}  // namespace testing_support
