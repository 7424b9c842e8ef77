// Makes a directory the current one for a scope.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

class ScopedChdir {
 public:
  // Throws when the directory cannot be made the current one.
  explicit ScopedChdir(const std::string& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedChdir() {
    std::error_code error;
    std::filesystem::current_path(saved_, error);
    if (error) std::fprintf(stderr, "cannot go back to %s\n", saved_.string().c_str());
  }
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace testing_support
