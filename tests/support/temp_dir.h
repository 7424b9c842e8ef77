// Scratch directories and whole-file helpers for tests.
#pragma once

#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "support/native_path.h"

namespace testing_support {

// A fresh directory, removed with everything in it when the object goes.
class TempDir {
 public:
  // Under `base`, or under $TMPDIR (else /tmp) when empty.
  explicit TempDir(const std::string& base = {});
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` in the directory, written with "/" and given in the
  // platform's spelling.
  std::string operator/(std::string_view name) const {
    return path_ + kDirSeparator + Native(std::string(name));
  }
  // Writes `bytes` to the file `name` in the directory and gives its path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

void WriteFile(const std::string& path, std::string_view bytes, mode_t mode = 0644);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
void MakeDir(const std::string& path);
// The name of every regular file under `dir`, relative to `dir`.
std::set<std::string> FileNamesIn(const std::string& dir);
// Every regular file under `dir` with its bytes, by its name relative to
// `dir`.
std::map<std::string, std::string> FilesIn(const std::string& dir);
void RemoveTree(const std::string& path);

}  // namespace testing_support
