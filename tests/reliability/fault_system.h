// A System for fault injection: it numbers every operation that can fail
// (all but IsSameFile, IsFile, IsTerminal, ListDirectory, Sleep and the
// like), records each one in a trace the parent process can read, and at
// one chosen operation gives a failure code instead of doing it, ends the process on
// the spot as a power cut or SIGKILL would, or sends the process a signal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/system.h"

namespace reliability {

enum class Op : uint8_t {
  kOpen,
  kRead,
  kReadAt,
  kWrite,
  kSize,
  kSync,
  kClose,
  kCheckRegular,
  kCopyAccess,
  kErase,
  kEraseIfPresent,
  kCheckErasable,
  kRename,
  kCreateUnique,
  kMoveBeside,
  kRenameOpen,
  kSyncDirectory,
  kOpenLock,
  kOpenOwnFile,
  kTryLock,
  kUnlock,
};

const char* OpName(Op op);

// One operation as the program asked for it.
struct OpRecord {
  Op op;
  int handle;              // -1 for operations by name
  int opened;              // the handle Open, CreateUnique or OpenLock gave; else -1
  int result;              // what the program was given
  size_t stdout_written;   // bytes on standard output before the operation
  size_t stdout_produced;  // the same plus what the console still buffered
  char path[256];          // the name worked on, cut to fit
  char to[256];            // the new name of a rename; the name CreateUnique or MoveBeside made
};

// The operations of one run, in memory shared with forked children.
class Trace {
 public:
  static constexpr size_t kCapacity = 4096;

  Trace();
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  void Clear();
  size_t size() const;
  const OpRecord& operator[](size_t index) const;  // from 0
  std::vector<OpRecord> Copy() const;

  OpRecord* Add();  // null when full

 private:
  struct Shared;
  Shared* shared_;
};

enum class Fault {
  kNone,
  kFail,    // the operation gives `code` instead of being done
  kCrash,   // the process ends with kCrashStatus instead, no clean-up at all
  kSignal,  // the process sends itself signal `code` first
  kGone,    // this operation and every later one on a file give `code`, as
            // when a network filesystem's server goes away for good
};

constexpr int kCrashStatus = 99;

struct Plan {
  size_t at = 0;  // the operation to hit, from 1; 0 for none
  Fault fault = Fault::kNone;
  int code = 0;
};

class FaultSystem : public dos::SystemWrapper {
 public:
  // `trace` may be null.
  FaultSystem(Plan plan, Trace* trace, dos::System* target = &dos::OperatingSystem())
      : SystemWrapper(target), plan_(plan), trace_(trace) {}

  int Open(const std::string& path, dos::OpenMode mode, int* handle) override;
  int Read(int handle, char* buffer, size_t length, size_t* got) override;
  int ReadAt(int handle, int64_t offset, char* buffer, size_t length, size_t* got) override;
  int Write(int handle, const char* buffer, size_t length) override;
  int Size(int handle, int64_t* size) override;
  int Sync(int handle) override;
  int Close(int handle) override;
  int CheckRegular(int handle) override;
  int CopyAccess(int from, int to) override;
  int Erase(const std::string& path) override;
  int EraseIfPresent(const std::string& path) override;
  int CheckErasable(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  int CreateUnique(const std::string& prefix, std::string* path, int* handle) override;
  int MoveBeside(int handle, const std::string& path, const std::string& prefix,
                 std::string* made) override;
  int RenameOpen(int handle, const std::string& from, const std::string& to) override;
  int SyncDirectory(const std::string& path) override;
  int OpenLock(const std::string& name, int* handle) override;
  int OpenOwnFile(const std::string& path, int* handle) override;
  int TryLock(int handle, bool* taken) override;
  int UnlockAndClose(int handle) override;

 private:
  // Numbers and records the operation and carries out the plan when it is
  // the one; returns the code to give instead of doing it, or 0.
  int Before(Op op, int handle, std::string_view path = {}, std::string_view to = {});
  int After(int result);
  // As After, for an operation that gives a handle (and a name) back.
  int AfterOpening(int result, int handle, std::string_view made = {});

  Plan plan_;
  Trace* trace_;
  size_t count_ = 0;
  size_t stdout_written_ = 0;
  OpRecord* last_ = nullptr;
};

// The working directory as if on another filesystem than the message: a
// second name for `moved` beside the message gives 17, as it would there,
// so that the run takes its way across filesystems (a copy beside the
// message) wherever the test runs. Everything else is the target's.
class AnotherFilesystem : public dos::SystemWrapper {
 public:
  explicit AnotherFilesystem(std::string moved, dos::System* target = &dos::OperatingSystem())
      : SystemWrapper(target), moved_(std::move(moved)) {}
  int Rename(const std::string& from, const std::string& to) override;
  int MoveBeside(int handle, const std::string& path, const std::string& prefix,
                 std::string* made) override;

 private:
  std::string moved_;
};

// The codes a failure of this operation can plausibly bring, as the program
// would receive them from the operating system. `temp_name` is the name of
// the run's temporary file: only a second name for it can meet another
// drive.
std::vector<int> PlausibleCodes(const OpRecord& record, std::string_view temp_name);

}  // namespace reliability
