#include "support/memory_system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos/failure_code.h"
#include "dos/path.h"

namespace testing_support {

MemorySystem::MemorySystem() : SystemWrapper(&dos::OperatingSystem()) {}

int MemorySystem::Open(const std::string& path, dos::OpenMode mode, int* handle) {
  auto it = files.find(path);
  if (mode == dos::OpenMode::kRead) {
    if (it == files.end()) return dos::kFileNotFound;
  } else {
    it = files.insert_or_assign(path, std::string()).first;
  }
  *handle = next_handle_++;
  open_[*handle] = {&it->second, 0};
  return 0;
}

int MemorySystem::Read(int handle, char* buffer, size_t length, size_t* got) {
  auto it = open_.find(handle);
  if (it == open_.end()) return target()->Read(handle, buffer, length, got);
  OpenFile& file = it->second;
  size_t n = piece_size ? piece_size(length) : length;
  n = std::min({n, length, piece, file.bytes->size() - file.position});
  std::memcpy(buffer, file.bytes->data() + file.position, n);
  file.position += n;
  *got = n;
  return 0;
}

int MemorySystem::ReadAt(int handle, int64_t offset, char* buffer, size_t length, size_t* got) {
  auto it = open_.find(handle);
  if (it == open_.end()) return dos::kFileNotOpen;
  const std::string& bytes = *it->second.bytes;
  size_t at = static_cast<size_t>(offset);
  size_t n = at >= bytes.size() ? 0 : std::min(length, bytes.size() - at);
  std::memcpy(buffer, bytes.data() + (n ? at : 0), n);
  *got = n;
  return 0;
}

int MemorySystem::Write(int handle, const char* buffer, size_t length) {
  auto it = open_.find(handle);
  if (it == open_.end()) return target()->Write(handle, buffer, length);
  if (keep_written) it->second.bytes->append(buffer, length);
  written_bytes += length;
  return 0;
}

int MemorySystem::Size(int handle, int64_t* size) {
  auto it = open_.find(handle);
  if (it == open_.end()) return dos::kFileNotOpen;
  *size = static_cast<int64_t>(it->second.bytes->size());
  return 0;
}

int MemorySystem::Close(int handle) {
  return open_.erase(handle) ? 0 : dos::kFileNotOpen;
}

bool MemorySystem::IsFile(const std::string& path) {
  return files.count(path) > 0;
}

int MemorySystem::ListDirectory(const std::string& dir, std::vector<std::string>* names) {
  names->clear();
  for (const auto& [path, bytes] : files) {
    if (path.size() > dir.size() && dos::DirectoryPrefixOf(path) == dir)
      names->push_back(path.substr(dir.size()));
  }
  return 0;
}

void MemorySystem::Exit(int status) {
  std::fprintf(stderr, "the code under test ended the run with status %d\n", status);
  std::abort();
}

}  // namespace testing_support
