#include "fault_system.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "dos/console.h"
#include "dos/failure_code.h"

namespace reliability {

const char* OpName(Op op) {
  switch (op) {
    case Op::kOpen:
      return "Open";
    case Op::kRead:
      return "Read";
    case Op::kReadAt:
      return "ReadAt";
    case Op::kWrite:
      return "Write";
    case Op::kSize:
      return "Size";
    case Op::kSync:
      return "Sync";
    case Op::kClose:
      return "Close";
    case Op::kCheckRegular:
      return "CheckRegular";
    case Op::kCopyAccess:
      return "CopyAccess";
    case Op::kErase:
      return "Erase";
    case Op::kEraseIfPresent:
      return "EraseIfPresent";
    case Op::kCheckErasable:
      return "CheckErasable";
    case Op::kRename:
      return "Rename";
    case Op::kCreateUnique:
      return "CreateUnique";
    case Op::kMoveBeside:
      return "MoveBeside";
    case Op::kRenameOpen:
      return "RenameOpen";
    case Op::kSyncDirectory:
      return "SyncDirectory";
    case Op::kOpenLock:
      return "OpenLock";
    case Op::kOpenOwnFile:
      return "OpenOwnFile";
    case Op::kTryLock:
      return "TryLock";
    case Op::kUnlock:
      return "Unlock";
  }
  return "?";
}

struct Trace::Shared {
  size_t count;
  OpRecord records[kCapacity];
};

Trace::Trace() {
  void* memory =
      mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::runtime_error("mmap for the trace");
  shared_ = static_cast<Shared*>(memory);
  shared_->count = 0;
}

Trace::~Trace() {
  munmap(shared_, sizeof(Shared));
}

void Trace::Clear() {
  shared_->count = 0;
}
size_t Trace::size() const {
  return shared_->count;
}
const OpRecord& Trace::operator[](size_t index) const {
  return shared_->records[index];
}

std::vector<OpRecord> Trace::Copy() const {
  return std::vector<OpRecord>(shared_->records, shared_->records + shared_->count);
}

OpRecord* Trace::Add() {
  if (shared_->count == kCapacity) return nullptr;
  OpRecord* record = &shared_->records[shared_->count++];
  std::memset(record, 0, sizeof *record);
  return record;
}

namespace {

void CopyName(char (&to)[256], std::string_view from) {
  size_t n = std::min(from.size(), sizeof to - 1);
  if (n > 0) std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

}  // namespace

int FaultSystem::Before(Op op, int handle, std::string_view path, std::string_view to) {
  ++count_;
  last_ = trace_ ? trace_->Add() : nullptr;
  if (last_) {
    last_->op = op;
    last_->handle = handle;
    last_->opened = -1;
    last_->stdout_written = stdout_written_;
    last_->stdout_produced =
        stdout_written_ + (dos::ConsoleIsOpen() ? dos::Console().pending().size() : 0);
    CopyName(last_->path, path);
    CopyName(last_->to, to);
  }
  if (plan_.fault == Fault::kGone && plan_.at != 0 && count_ >= plan_.at &&
      (handle < 0 || handle > 2)) {
    if (last_) last_->result = plan_.code;
    return plan_.code;
  }
  if (count_ != plan_.at) return 0;
  switch (plan_.fault) {
    case Fault::kNone:
      return 0;
    case Fault::kCrash:
      _exit(kCrashStatus);
    case Fault::kSignal:
      kill(getpid(), plan_.code);
      return 0;  // only when the signal does not end the process
    case Fault::kFail:
    case Fault::kGone:
      if (last_) last_->result = plan_.code;
      return plan_.code;
  }
  return 0;
}

int FaultSystem::After(int result) {
  if (last_) last_->result = result;
  return result;
}

int FaultSystem::AfterOpening(int result, int handle, std::string_view made) {
  if (last_ && result == 0) {
    last_->opened = handle;
    if (!made.empty()) CopyName(last_->to, made);
  }
  return After(result);
}

int FaultSystem::Open(const std::string& path, dos::OpenMode mode, int* handle) {
  if (int code = Before(Op::kOpen, -1, path)) return code;
  int result = target()->Open(path, mode, handle);
  return AfterOpening(result, result == 0 ? *handle : -1);
}

int FaultSystem::Read(int handle, char* buffer, size_t length, size_t* got) {
  if (int code = Before(Op::kRead, handle)) return code;
  return After(target()->Read(handle, buffer, length, got));
}

int FaultSystem::ReadAt(int handle, int64_t offset, char* buffer, size_t length, size_t* got) {
  if (int code = Before(Op::kReadAt, handle)) return code;
  return After(target()->ReadAt(handle, offset, buffer, length, got));
}

int FaultSystem::Write(int handle, const char* buffer, size_t length) {
  if (int code = Before(Op::kWrite, handle)) return code;
  int result = target()->Write(handle, buffer, length);
  if (result == 0 && handle == dos::kStdOut) stdout_written_ += length;
  return After(result);
}

int FaultSystem::Size(int handle, int64_t* size) {
  if (int code = Before(Op::kSize, handle)) return code;
  return After(target()->Size(handle, size));
}

int FaultSystem::Sync(int handle) {
  if (int code = Before(Op::kSync, handle)) return code;
  return After(target()->Sync(handle));
}

int FaultSystem::Close(int handle) {
  if (int code = Before(Op::kClose, handle)) return code;
  return After(target()->Close(handle));
}

int FaultSystem::CheckRegular(int handle) {
  if (int code = Before(Op::kCheckRegular, handle)) return code;
  return After(target()->CheckRegular(handle));
}

int FaultSystem::CopyAccess(int from, int to) {
  if (int code = Before(Op::kCopyAccess, to)) return code;
  return After(target()->CopyAccess(from, to));
}

int FaultSystem::EraseIfPresent(const std::string& path) {
  if (int code = Before(Op::kEraseIfPresent, -1, path)) return code;
  return After(target()->EraseIfPresent(path));
}

int FaultSystem::Erase(const std::string& path) {
  if (int code = Before(Op::kErase, -1, path)) return code;
  return After(target()->Erase(path));
}

int FaultSystem::CheckErasable(const std::string& path) {
  if (int code = Before(Op::kCheckErasable, -1, path)) return code;
  return After(target()->CheckErasable(path));
}

int FaultSystem::Rename(const std::string& from, const std::string& to) {
  if (int code = Before(Op::kRename, -1, from, to)) return code;
  return After(target()->Rename(from, to));
}

int FaultSystem::CreateUnique(const std::string& prefix, std::string* path, int* handle) {
  if (int code = Before(Op::kCreateUnique, -1, prefix)) return code;
  int result = target()->CreateUnique(prefix, path, handle);
  return AfterOpening(result, result == 0 ? *handle : -1, result == 0 ? *path : "");
}

int FaultSystem::MoveBeside(int handle, const std::string& path, const std::string& prefix,
                            std::string* made) {
  if (int code = Before(Op::kMoveBeside, handle, path)) return code;
  int result = target()->MoveBeside(handle, path, prefix, made);
  if (last_ && result == 0) CopyName(last_->to, *made);
  return After(result);
}

int FaultSystem::RenameOpen(int handle, const std::string& from, const std::string& to) {
  if (int code = Before(Op::kRenameOpen, handle, from, to)) return code;
  return After(target()->RenameOpen(handle, from, to));
}

int FaultSystem::SyncDirectory(const std::string& path) {
  if (int code = Before(Op::kSyncDirectory, -1, path)) return code;
  return After(target()->SyncDirectory(path));
}

int FaultSystem::OpenLock(const std::string& name, int* handle) {
  if (int code = Before(Op::kOpenLock, -1, name)) return code;
  int result = target()->OpenLock(name, handle);
  return AfterOpening(result, result == 0 ? *handle : -1);
}

int FaultSystem::OpenOwnFile(const std::string& path, int* handle) {
  if (int code = Before(Op::kOpenOwnFile, -1, path)) return code;
  return After(target()->OpenOwnFile(path, handle));
}

int FaultSystem::TryLock(int handle, bool* taken) {
  if (int code = Before(Op::kTryLock, handle)) return code;
  return After(target()->TryLock(handle, taken));
}

int FaultSystem::UnlockAndClose(int handle) {
  if (int code = Before(Op::kUnlock, handle)) return code;
  return After(target()->UnlockAndClose(handle));
}

int AnotherFilesystem::Rename(const std::string& from, const std::string& to) {
  if (from == moved_) return dos::kNotSameDevice;
  return target()->Rename(from, to);
}

int AnotherFilesystem::MoveBeside(int handle, const std::string& path, const std::string& prefix,
                                  std::string* made) {
  if (path == moved_) return dos::kNotSameDevice;
  return target()->MoveBeside(handle, path, prefix, made);
}

std::vector<int> PlausibleCodes(const OpRecord& record, std::string_view temp_name) {
  using namespace dos;
  switch (record.op) {
    case Op::kOpen:
      return {kFileNotFound, kPathNotFound,   kTooManyOpenFiles,
              kAccessDenied, kWriteProtected, kGeneralFailure};
    case Op::kRead:
    case Op::kReadAt:
    case Op::kSize:
    case Op::kTryLock:
    case Op::kUnlock:
      return {kGeneralFailure};
    case Op::kCheckRegular:
      // A FIFO, a device or a socket in the message's place.
      return {kAccessDenied, kGeneralFailure};
    case Op::kCopyAccess:
      return {kAccessDenied, kWriteProtected, kGeneralFailure};
    case Op::kWrite:
      return {kDiskFull, kWriteProtected, kGeneralFailure};
    case Op::kSync:
    case Op::kClose:
      // Both can report a write the disk could not take after all.
      return {kDiskFull, kGeneralFailure};
    case Op::kErase:
    case Op::kCheckErasable:
      return {kFileNotFound, kAccessDenied, kGeneralFailure};
    case Op::kEraseIfPresent:
      // A missing name is no failure: only refusals and the disk remain.
      return {kAccessDenied, kWriteProtected, kGeneralFailure};
    case Op::kRename:
    case Op::kRenameOpen:
      return {kPathNotFound, kAccessDenied, kGeneralFailure};
    case Op::kMoveBeside:
      if (record.path == temp_name)
        return {kPathNotFound, kAccessDenied, kNotSameDevice, kDiskFull, kGeneralFailure};
      return {kPathNotFound, kAccessDenied, kDiskFull, kGeneralFailure};
    case Op::kCreateUnique:
      return {kPathNotFound, kTooManyOpenFiles, kAccessDenied, kDiskFull, kGeneralFailure};
    case Op::kSyncDirectory:
      return {kTooManyOpenFiles, kAccessDenied, kGeneralFailure};
    case Op::kOpenOwnFile:
      return {kFileNotFound, kAccessDenied, kGeneralFailure};
    case Op::kOpenLock:
      // Also a link, a FIFO or another user's file under the lock's name.
      return {kTooManyOpenFiles, kAccessDenied, kDiskFull, kWriteProtected, kGeneralFailure};
  }
  return {};
}

}  // namespace reliability
