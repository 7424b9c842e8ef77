#include "check/read_only_system.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace check {

const std::string ReadOnlySystem::kSinkName("\0huemark-check output", 22);

int ReadOnlySystem::ReadPieces(const std::string& path,
                               const std::function<bool(std::string_view)>& take) {
  int handle = -1;
  if (int code = target()->Open(path, dos::OpenMode::kRead, &handle)) return code;
  // Opening never waits; reading a FIFO or a device could, for ever.
  int code = target()->CheckRegular(handle);
  std::vector<char> buffer(64 * 1024);
  while (code == 0) {
    size_t got = 0;
    code = target()->Read(handle, buffer.data(), buffer.size(), &got);
    if (code != 0 || got == 0 || !take(std::string_view(buffer.data(), got))) break;
  }
  int closed = target()->Close(handle);
  return code != 0 ? code : closed;
}

int ReadOnlySystem::ReadAndPin(const std::string& path, std::string* bytes, bool* whole) {
  bytes->clear();
  bool all = true;
  int code = ReadPieces(path, [&](std::string_view piece) {
    size_t room = kMostPinned - bytes->size();
    if (piece.size() > room) {
      bytes->append(piece.substr(0, room));
      all = false;
      return false;
    }
    bytes->append(piece);
    return true;
  });
  if (whole != nullptr) *whole = all;
  if (code == 0) pinned_[path] = *bytes;
  return code;
}

bool ReadOnlySystem::SameFile(const std::string& a, const std::string& b) {
  int handle = -1;
  if (target()->Open(a, dos::OpenMode::kRead, &handle) != 0) return false;
  bool same = target()->IsSameFile(handle, b);
  target()->Close(handle);
  return same;
}

ReadOnlySystem::MemoryFile* ReadOnlySystem::Find(int handle) {
  auto it = open_.find(handle);
  return it == open_.end() ? nullptr : &it->second;
}

int ReadOnlySystem::Open(const std::string& path, dos::OpenMode mode, int* handle) {
  MemoryFile file;
  if (mode == dos::OpenMode::kRead) {
    auto it = pinned_.find(path);
    if (it == pinned_.end()) return target()->Open(path, mode, handle);
    file.bytes = &it->second;
  } else {
    if (path != kSinkName) return kRefused;
    collected_.clear();
    file.bytes = &collected_;
    file.sink = true;
  }
  *handle = next_handle_++;
  open_[*handle] = file;
  return 0;
}

int ReadOnlySystem::Read(int handle, char* buffer, size_t length, size_t* got) {
  MemoryFile* file = Find(handle);
  if (file == nullptr) return target()->Read(handle, buffer, length, got);
  int code = ReadAt(handle, file->position, buffer, length, got);
  if (code == 0) file->position += static_cast<int64_t>(*got);
  return code;
}

int ReadOnlySystem::ReadAt(int handle, int64_t offset, char* buffer, size_t length, size_t* got) {
  MemoryFile* file = Find(handle);
  if (file == nullptr) return target()->ReadAt(handle, offset, buffer, length, got);
  *got = 0;
  if (file->sink) return kRefused;
  const std::string& bytes = *file->bytes;
  if (offset < 0) return kRefused;
  if (static_cast<uint64_t>(offset) >= bytes.size()) return 0;
  *got = std::min(length, bytes.size() - static_cast<size_t>(offset));
  std::memcpy(buffer, bytes.data() + offset, *got);
  return 0;
}

int ReadOnlySystem::Write(int handle, const char* buffer, size_t length) {
  MemoryFile* file = Find(handle);
  if (file == nullptr) {
    if (handle == dos::kStdOut) return target()->Write(handle, buffer, length);
    return kRefused;
  }
  if (!file->sink) return kRefused;
  collected_.append(buffer, length);
  return 0;
}

int ReadOnlySystem::Size(int handle, int64_t* size) {
  MemoryFile* file = Find(handle);
  if (file == nullptr) return target()->Size(handle, size);
  *size = static_cast<int64_t>(file->bytes->size());
  return 0;
}

int ReadOnlySystem::Sync(int handle) {
  MemoryFile* file = Find(handle);
  return file != nullptr && file->sink ? 0 : kRefused;
}

int ReadOnlySystem::Close(int handle) {
  if (open_.erase(handle) > 0) return 0;
  return target()->Close(handle);
}

int ReadOnlySystem::CheckRegular(int handle) {
  if (Find(handle) != nullptr) return 0;
  return target()->CheckRegular(handle);
}

bool ReadOnlySystem::IsSameFile(int handle, const std::string& path) {
  if (Find(handle) != nullptr) return false;
  return target()->IsSameFile(handle, path);
}

}  // namespace check
