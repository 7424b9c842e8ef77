// Makes a directory the current one for a scope.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace testing_support {

class ScopedChdir {
 public:
  explicit ScopedChdir(const std::string& dir) : saved_(open(".", O_RDONLY | O_DIRECTORY)) {
    if (saved_ < 0 || chdir(dir.c_str()) != 0) throw std::runtime_error("chdir " + dir);
  }
  ~ScopedChdir() {
    if (fchdir(saved_) != 0) std::perror("fchdir");
    close(saved_);
  }
  ScopedChdir(const ScopedChdir&) = delete;
  ScopedChdir& operator=(const ScopedChdir&) = delete;

 private:
  int saved_;
};

}  // namespace testing_support
