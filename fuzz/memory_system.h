// A System that keeps its files in memory, so fuzz targets can drive the
// program's file classes without a disk. Reads hand out at most `chunk`
// bytes at a time, which moves the buffer boundaries of a reader to every
// place in a text. Any failure that reaches IoFailure ends the fuzz run as
// a crash: none of the fuzzed code may fail on files that exist.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dos/failure_code.h"
#include "dos/system.h"

namespace fuzzing {

class MemorySystem : public dos::SystemWrapper {
 public:
  MemorySystem() : SystemWrapper(&dos::OperatingSystem()) {}

  std::map<std::string, std::string> files;
  std::set<std::string> existing;  // what IsFile reports as there
  size_t chunk = 1 << 20;

  int Open(const std::string& path, dos::OpenMode mode, int* handle) override {
    if (mode == dos::OpenMode::kRead) {
      if (!files.count(path)) return dos::kFileNotFound;
    } else {
      files[path].clear();
    }
    *handle = next_handle_++;
    open_[*handle] = {path, 0};
    return 0;
  }

  int Read(int handle, char* buffer, size_t length, size_t* got) override {
    auto it = open_.find(handle);
    if (it == open_.end()) return dos::kFileNotOpen;
    const std::string& bytes = files[it->second.path];
    size_t n = std::min({length, chunk, bytes.size() - it->second.position});
    std::memcpy(buffer, bytes.data() + it->second.position, n);
    it->second.position += n;
    *got = n;
    return 0;
  }

  int ReadAt(int handle, int64_t offset, char* buffer, size_t length, size_t* got) override {
    auto it = open_.find(handle);
    if (it == open_.end()) return dos::kFileNotOpen;
    const std::string& bytes = files[it->second.path];
    size_t at = static_cast<size_t>(offset);
    size_t n = at >= bytes.size() ? 0 : std::min(length, bytes.size() - at);
    std::memcpy(buffer, bytes.data() + (n ? at : 0), n);
    *got = n;
    return 0;
  }

  int Write(int handle, const char* buffer, size_t length) override {
    auto it = open_.find(handle);
    if (it == open_.end()) return target()->Write(handle, buffer, length);
    files[it->second.path].append(buffer, length);
    return 0;
  }

  int Size(int handle, int64_t* size) override {
    auto it = open_.find(handle);
    if (it == open_.end()) return dos::kFileNotOpen;
    *size = static_cast<int64_t>(files[it->second.path].size());
    return 0;
  }

  int Close(int handle) override { return open_.erase(handle) ? 0 : dos::kFileNotOpen; }

  bool IsFile(const std::string& path) override { return existing.count(path) > 0; }

  // The names of `existing` whose directory part is `dir`: the search's
  // look at other spellings stays in memory too.
  int ListDirectory(const std::string& dir, std::vector<std::string>* names) override {
    names->clear();
    for (const std::string& path : existing) {
      if (path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
          path.find('/', dir.size()) == std::string::npos)
        names->push_back(path.substr(dir.size()));
    }
    return 0;
  }

  void Exit(int status) override {
    std::fprintf(stderr, "the fuzzed code ended the run with status %d\n", status);
    std::abort();
  }

 private:
  struct OpenFile {
    std::string path;
    size_t position;
  };
  std::map<int, OpenFile> open_;
  int next_handle_ = 100;
};

// Puts a System in place for one scope.
class UseSystem {
 public:
  explicit UseSystem(dos::System* system) { dos::SetSystem(system); }
  ~UseSystem() { dos::SetSystem(nullptr); }
};

// Stops the fuzz run with a report when `ok` is false.
inline void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "mismatch: %s\n", what);
  std::abort();
}

}  // namespace fuzzing
