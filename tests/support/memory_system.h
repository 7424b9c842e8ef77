// A System that keeps its files in memory, so that tests, fuzz targets and
// benchmarks can drive the program's file classes without a disk. Reads can
// be made short (a fixed piece size, or a size chosen for each read) to move
// a reader's buffer boundaries to every place in a text. What it does not
// keep (the console, the environment, the clock) goes to the operating
// system. The run ending through Exit is a fault of the code under test:
// it aborts with a report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dos/system.h"

namespace testing_support {

class MemorySystem : public dos::SystemWrapper {
 public:
  MemorySystem();

  // The files by name, the one store every operation looks at: a file
  // opened for reading must be here, a file created is emptied, then
  // written to, and IsFile and ListDirectory see what is here.
  std::map<std::string, std::string> files;
  // At most this many bytes per read.
  size_t piece = SIZE_MAX;
  // When set, the size of each read, given the length asked for (then cut
  // to `piece` and to what is left).
  std::function<size_t(size_t length)> piece_size;
  // Written bytes are only counted, not kept: for benchmarks that write
  // more than is worth holding.
  bool keep_written = true;
  uint64_t written_bytes = 0;

  int Open(const std::string& path, dos::OpenMode mode, int* handle) override;
  int Read(int handle, char* buffer, size_t length, size_t* got) override;
  int ReadAt(int handle, int64_t offset, char* buffer, size_t length, size_t* got) override;
  int Write(int handle, const char* buffer, size_t length) override;
  int Size(int handle, int64_t* size) override;
  int Close(int handle) override;
  bool IsFile(const std::string& path) override;
  // The names of `files` whose directory part is `dir`: a search's look at
  // other spellings of a name stays in memory too.
  int ListDirectory(const std::string& dir, std::vector<std::string>* names) override;
  void Exit(int status) override;

 private:
  struct OpenFile {
    std::string* bytes;  // in `files`, whose nodes stay put
    size_t position;
  };
  std::map<int, OpenFile> open_;
  int next_handle_ = 100;
};

}  // namespace testing_support
