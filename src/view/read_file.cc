#include "view/read_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace view {

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
  bytes.clear();
  // A directory opens as a stream on some systems and then reads as empty.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    reason = std::strerror(EISDIR);
    return false;
  }
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    reason = std::strerror(errno != 0 ? errno : ENOENT);
    return false;
  }
  char buffer[64 * 1024];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  bool failed = std::ferror(file) != 0;
  int error = errno;
  std::fclose(file);
  if (failed) {
    reason = std::strerror(error != 0 ? error : EIO);
    return false;
  }
  return true;
}

}  // namespace view
