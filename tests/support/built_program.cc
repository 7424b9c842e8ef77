#include "support/built_program.h"

#include "support/native_path.h"

namespace testing_support {

std::string BuiltProgram(std::string_view name) {
  // Both set by CMake for this file alone: where huemark is made, and the
  // platform's suffix of a program's name.
  std::string path =
      std::string(HUEMARK_PROGRAM_DIR) + "/" + std::string(name) + HUEMARK_PROGRAM_SUFFIX;
#ifdef _WIN32
  if (path[0] == '/') path = "Z:" + Native(path);
#endif
  return path;
}

}  // namespace testing_support
