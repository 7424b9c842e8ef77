// Scratch directories and whole-file helpers for tests, on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace testing_support {

TempDir::TempDir(const std::string& base) {
  std::string root = base;
  if (root.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    root = tmp && *tmp ? tmp : "/tmp";
  }
  std::string name = root + "/huemark-test-XXXXXX";
  if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp under " + root);
  path_ = name;
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  // Read-only files and directories left by a test must not stop the clean-up.
  // A link is left alone: chmod would change the file it names, which may
  // be anything (/dev/null, say).
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_symlink(ignored)) continue;
    chmod(it->path().c_str(), it->is_directory(ignored) ? 0755 : 0644);
  }
  std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string& path, std::string_view bytes, mode_t mode) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  chmod(path.c_str(), mode);
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace testing_support
