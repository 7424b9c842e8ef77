// Scratch directories and whole-file helpers for tests, on Windows. A mode
// without the owner's write bit is the read-only attribute there.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace testing_support {
namespace {

void SetReadOnly(const std::string& path, bool read_only) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  DWORD wanted = read_only ? attributes | FILE_ATTRIBUTE_READONLY
                           : attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  if (wanted != attributes) SetFileAttributesA(path.c_str(), wanted);
}

}  // namespace

TempDir::TempDir(const std::string& base) {
  std::string root = base;
  if (root.empty()) {
    char temp[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary directory");
    root.assign(temp, length);
    while (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    char ending[32];
    std::snprintf(ending, sizeof ending, "%08lX%02X", GetCurrentProcessId(),
                  static_cast<unsigned>(now.QuadPart + attempt) & 0xffu);
    std::string name = root + "\\huemark-test-" + ending;
    if (CreateDirectoryA(name.c_str(), nullptr)) {
      path_ = name;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("cannot make a directory under " + root);
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  // Read-only files left by a test must not stop the clean-up.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    SetReadOnly(it->path().string(), false);
  }
  std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string& path, std::string_view bytes, mode_t mode) {
  SetReadOnly(path, false);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  SetReadOnly(path, (mode & 0200) == 0);
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace testing_support
