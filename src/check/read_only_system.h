// The System the board check runs on: it reads the board through the
// operating system, never writes, creates, removes or locks anything, and
// hands the program's own readers and writers memory in place of files.
//
// - A file pinned with its bytes is read from those bytes by every later
//   open for reading, so that all the check's looks at one file agree.
// - The name kSinkName opens for writing into memory (Collected()).
// - Every other write, create, erase, rename, sync or lock is refused with
//   code 5; standard output is the only real file written.
// - A file is read only when it is a regular file (never a FIFO or a
//   device, which could hold a read up for ever), and never more than
//   kMostPinned bytes of it are kept.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/system.h"

namespace check {

class ReadOnlySystem : public dos::SystemWrapper {
 public:
  // A name no file can have (it holds a zero byte).
  static const std::string kSinkName;

  explicit ReadOnlySystem(dos::System* target) : dos::SystemWrapper(target) {}

  // The most of one file the check holds in memory: far more than any
  // settings or chain file needs.
  static constexpr size_t kMostPinned = 1 << 20;

  // Reads `path` from the operating system, up to kMostPinned bytes, and
  // pins what it read; `*whole` (when given) says whether that was all of
  // it. 0 or the failure code of the first operation that failed. Only a
  // regular file is read: anything else gives 5 before a byte is read.
  int ReadAndPin(const std::string& path, std::string* bytes, bool* whole = nullptr);
  // Reads `path` from the operating system piece by piece, each piece
  // handed to `take`, which returns false to stop; nothing is pinned and
  // no more than one piece is held. Only a regular file, as above.
  int ReadPieces(const std::string& path, const std::function<bool(std::string_view)>& take);
  // Pins `bytes` as what `path` holds for every later open for reading.
  void Pin(const std::string& path, std::string bytes) { pinned_[path] = std::move(bytes); }
  const std::string& Collected() const { return collected_; }
  // True when the names `a` and `b` lead to one file (a read-only look).
  bool SameFile(const std::string& a, const std::string& b);

  int Open(const std::string& path, dos::OpenMode mode, int* handle) override;
  int Read(int handle, char* buffer, size_t length, size_t* got) override;
  int ReadAt(int handle, int64_t offset, char* buffer, size_t length, size_t* got) override;
  int Write(int handle, const char* buffer, size_t length) override;
  int Size(int handle, int64_t* size) override;
  int Sync(int handle) override;
  int Close(int handle) override;
  int CheckRegular(int handle) override;
  bool IsSameFile(int handle, const std::string& path) override;
  int CopyAccess(int, int) override { return kRefused; }
  int Erase(const std::string&) override { return kRefused; }
  int EraseIfPresent(const std::string&) override { return kRefused; }
  int Rename(const std::string&, const std::string&) override { return kRefused; }
  int CreateUnique(const std::string&, std::string*, int*) override { return kRefused; }
  int MoveBeside(int, const std::string&, const std::string&, std::string*) override {
    return kRefused;
  }
  int RenameOpen(int, const std::string&, const std::string&) override { return kRefused; }
  int SyncDirectory(const std::string&) override { return kRefused; }
  int OpenLock(const std::string&, int*) override { return kRefused; }
  int TryLock(int, bool*) override { return kRefused; }
  int UnlockAndClose(int) override { return kRefused; }
  // The run's own code ends the process on a failed file operation with
  // the failure code; in the check (where only a file changed while it is
  // read can cause one) that is a problem found: status 1.
  void Exit(int status) override { target()->Exit(status == 0 ? 0 : 1); }

 private:
  static constexpr int kRefused = 5;
  // Handles of memory files start here, far above the system's own.
  static constexpr int kFirstHandle = 1 << 28;

  struct MemoryFile {
    const std::string* bytes = nullptr;  // a pinned file, or the sink
    bool sink = false;
    int64_t position = 0;
  };
  MemoryFile* Find(int handle);

  std::map<std::string, std::string> pinned_;
  std::map<int, MemoryFile> open_;
  int next_handle_ = kFirstHandle;
  std::string collected_;
};

}  // namespace check
