// Helpers for tests that run programs: a scratch directory and a child
// process with a time limit.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace view::testing {

// A fresh directory, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `contents` to a file in the directory and returns its path.
  std::filesystem::path Write(std::string_view name, std::string_view contents) const;

 private:
  std::filesystem::path path_;
};

struct ProcessResult {
  int exit_code = -1;  // -1 when killed by a signal or not started
  bool timed_out = false;
  std::string out;
  std::string err;
};

// Runs argv[0] (looked up on PATH when it has no '/') with `input` on its
// standard input, in its own process group. Past `timeout` the whole group is
// killed and timed_out set.
ProcessResult RunProcess(const std::vector<std::string>& argv, std::string_view input = {},
                         std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The full path of an executable named `name` on PATH, if any.
std::optional<std::string> FindOnPath(std::string_view name);

// The built huemark-view, from $HUEMARK_VIEW_BIN; empty when not set.
std::string HuemarkViewBinary();

std::string ReadFileBytes(const std::filesystem::path& path);

}  // namespace view::testing
