// The one seam between the program and the operating system. Every file,
// console, environment and clock service the program uses goes through the
// process-wide System; the rest of the program is plain logic over it.
//
// Each operation that can fail returns 0 on success or the board's failure
// code (2 file not found, 3 path not found, 5 access denied, ...), already
// mapped from the system's own error. Callers hand a non-zero code to
// IoFailure; nothing here ends the process except Exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dos {

// Handles of the standard streams; other handles come from Open.
constexpr int kStdIn = 0;
constexpr int kStdOut = 1;

// The length of the unique ending CreateUnique gives a name.
constexpr size_t kUniqueEndingLength = 6;

// Opening never waits: a FIFO with no writer (or no reader) does not hold
// the open up, and one with no writer reads as empty.
enum class OpenMode {
  kRead,    // an existing file, read-only
  kCreate,  // created, or truncated when it exists
  // Created new, or refused with 5 when the name exists in any form (a file,
  // a link, dangling or not, anything else): never opened through a link,
  // never shared with whoever put the name there. Only its owner may read
  // and write it; it is open for reading too, so that what was written can
  // be read back through the handle.
  kCreateNew,
};

// What a name in the file system is, as far as a check of the board needs
// to know; nothing is opened. `link` is about the name itself, the rest
// about what it leads to.
struct NameFacts {
  bool exists = false;       // the name itself is there (a dangling link too)
  bool link = false;         // a symbolic link (or, on Windows, a reparse point)
  bool directory = false;    // leads to a directory
  bool regular = false;      // leads to an ordinary disk file
  bool other_names = false;  // a file with more than one name (a hard link)
  bool mine = true;          // owned by the running user (not known on Windows: true)
  bool read_only = false;    // owner-write bit clear, or the read-only attribute
  // A directory that others may write: group or others write bit (POSIX
  // only), and whether its sticky bit keeps them off the owner's files.
  bool others_may_write = false;
  bool sticky = false;
  // The running user may create and remove names in it (a directory) or
  // write it (a file); on Windows the read-only attribute alone decides.
  bool writable = false;
  // The running user may read it (on Windows: true).
  bool readable = true;
  // The running user may remove the name itself from its directory: the
  // directory is writable and, if sticky, the name or the directory is the
  // user's (or the user is root). Not known on Windows: true.
  bool removable = true;
};

// Every result but that of Close and Unlock must be looked at
// ([[nodiscard]]). Those two let go of what a path that has already failed
// lets go of too, so some callers have nothing to do with their result.
class System {
 public:
  virtual ~System() = default;

  [[nodiscard]] virtual int Open(const std::string& path, OpenMode mode, int* handle) = 0;
  // Reads up to `length` bytes at the handle's position; *got == 0 at the end.
  [[nodiscard]] virtual int Read(int handle, char* buffer, size_t length, size_t* got) = 0;
  // Reads up to `length` bytes at `offset`, leaving the position alone.
  [[nodiscard]] virtual int ReadAt(int handle, int64_t offset, char* buffer, size_t length,
                                   size_t* got) = 0;
  // Writes all of it; a disk that takes fewer bytes gives 101.
  [[nodiscard]] virtual int Write(int handle, const char* buffer, size_t length) = 0;
  [[nodiscard]] virtual int Size(int handle, int64_t* size) = 0;
  // Puts the file's bytes on the disk.
  [[nodiscard]] virtual int Sync(int handle) = 0;
  virtual int Close(int handle) = 0;

  // 0 when the file open as `handle` is a regular file (an ordinary disk
  // file); 5 for anything else: a FIFO, a device, a socket.
  [[nodiscard]] virtual int CheckRegular(int handle) = 0;
  // True when the entry `path` names is the very file open as `handle` (on
  // POSIX the same device and inode). The directories on the way are
  // followed, the entry itself never: a link in its place is not the file
  // it leads to. False when it is something else or nothing.
  virtual bool IsSameFile(int handle, const std::string& path) = 0;
  // Gives the file open as `to` exactly the access of the file open as
  // `from`: its permission bits (read, write and execute for owner, group
  // and others; never set-user-ID, set-group-ID or sticky), its access
  // list beyond them, or none when it has none (whatever `to` was given by
  // its directory), and its owner and group as far as the running user may
  // set them. Not being allowed to set the owner or group is no failure;
  // the group that `to` keeps then gets no more than others: its bits, and
  // the owning group's entry of an access list, are cut to those of others.
  // The access list comes first, then the permission bits, then the owner,
  // so that `to`, private until then, never has more access than `from`
  // on the way. An access list that the file system of `to` cannot keep
  // gives 5.
  [[nodiscard]] virtual int CopyAccess(int from, int to) = 0;
  // True when the file open as `handle` lets some account in that the file
  // open as `than` keeps out, as far as their permission bits tell: a file
  // system that keeps no modes of its own (FAT, a share mounted with fixed
  // ones) gives a new file more than it was made with. Where `than` has an
  // access list, any group or others bit of `handle` counts. False on
  // systems whose new files get their access another way (System's own,
  // which Windows keeps).
  virtual bool IsMoreOpenThan(int handle, int than);

  // Removes the directory entry `path`. A link is removed by itself,
  // whatever it names (a file, a read-only file, a directory, nothing);
  // never the file it names. Anything else must pass CheckErasable. A mount
  // point in the name's place gives 5.
  [[nodiscard]] virtual int Erase(const std::string& path) = 0;
  // As Erase, but a name that does not exist is no failure: 0, nothing done.
  // That is all it is (System's own, which POSIX keeps); Windows adds a
  // short wait where an erased name outlives the erase.
  [[nodiscard]] virtual int EraseIfPresent(const std::string& path);
  // 0 when the name exists and the file it leads to is not read-only, so
  // that Erase or a rename over it would be allowed by the board's rules;
  // the test is made on the file a link names (a dangling link passes, as
  // only the link itself would go). A directory gives 5.
  [[nodiscard]] virtual int CheckErasable(const std::string& path) = 0;
  // Moves `from` to `to`, replacing `to` in one atomic step when it exists.
  // A move to another filesystem gives 17.
  [[nodiscard]] virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Creates a new, empty file whose name is `prefix` plus a unique ending
  // of kUniqueEndingLength letters and digits, exclusively and never
  // through a link, open for reading and writing; only its owner may read
  // and write it.
  [[nodiscard]] virtual int CreateUnique(const std::string& prefix, std::string* path,
                                         int* handle) = 0;
  // Gives the file open as `handle`, whose name is `path`, a new name
  // `prefix` plus a unique ending (as CreateUnique's) in another directory,
  // through the handle itself: the new name is this file whatever `path`
  // names meanwhile. `path` goes only while it still names this file. The
  // file keeps its access. *made is the new name. 17 where no such name can
  // be made (the two directories on two filesystems, or a system that
  // cannot reach a file by its handle), everything left as it was.
  [[nodiscard]] virtual int MoveBeside(int handle, const std::string& path,
                                       const std::string& prefix, std::string* made) = 0;
  // Moves the file open as `handle`, named `from` (a name this run made),
  // onto `to`, replacing `to` in one atomic step when it exists. Windows
  // moves the handle's file itself; POSIX, which has no such call, moves
  // the name `from`, once it has made sure that it still names this file
  // (5 when not).
  [[nodiscard]] virtual int RenameOpen(int handle, const std::string& from,
                                       const std::string& to) = 0;
  // Puts the directory entry of `path` (its directory) on the disk. A
  // directory the running user may not read cannot be opened for that; its
  // entries reach the disk in the system's own time, which is no failure.
  [[nodiscard]] virtual int SyncDirectory(const std::string& path) = 0;

  // The lock that the runs sharing a working directory take turns on: the
  // file `name` (in the current directory), opened, or created when missing,
  // never through a link and never waiting. It must be a regular file of
  // the running user's own with no other link to it; it is made private to
  // that user (only the owner may open it), so an account that cannot
  // write the directory can neither create nor open it. Anything else under
  // that name (a link, a FIFO, a directory, another user's file) gives 5.
  [[nodiscard]] virtual int OpenLock(const std::string& name, int* handle) = 0;
  // The account that owns the regular file `path` when that is not the
  // running user: its name, or "number N" when the account has none. Empty
  // for anything else: the user's own file, a link, no such name, or a
  // system that does not tell (System's own, which Windows keeps). Nothing
  // is opened; it is for saying why OpenLock gave 5.
  virtual std::string OtherAccountOwning(const std::string& path);
  // Opens the existing file `path` for reading, never through a link and
  // never waiting, when it is a regular file of the running user's own with
  // no other link to it; anything else under that name gives 5, a missing
  // name 2. Nothing about the file is changed.
  [[nodiscard]] virtual int OpenOwnFile(const std::string& path, int* handle) = 0;
  // Tries once, without waiting, to take the exclusive lock of the file
  // open as `handle` (from OpenLock, OpenOwnFile, CreateUnique or Open
  // with kCreateNew): a byte-range lock of its first byte, held by this
  // handle, so that every other handle (in this process or another, on this
  // machine or one sharing the filesystem) is kept out; *taken is false
  // while another holds it. The lock goes with Unlock or when the process ends.
  [[nodiscard]] virtual int TryLock(int handle, bool* taken) = 0;
  // Releases the lock and closes the handle: the handle is gone after it.
  virtual int UnlockAndClose(int handle) = 0;
  // Waits `milliseconds` of real time (less when a signal ends the process).
  virtual void Sleep(uint32_t milliseconds) = 0;
  // Milliseconds of a clock that only moves forward, from some fixed start:
  // what waits are measured against, as a Sleep may last longer than asked
  // (Windows rounds it up to its timer's 15.6 ms).
  virtual uint64_t MonotonicMilliseconds() = 0;

  // True when the name exists and is not a directory.
  virtual bool IsFile(const std::string& path) = 0;
  // True when the entry `path` names lies in a directory any account may
  // write and another account may have put it there in place of the
  // board's own file: it belongs to neither the running user nor the
  // superuser, or is a second name of some other file. False on systems
  // that do not tell (System's own, which Windows keeps).
  virtual bool IsPlacedByAnother(const std::string& path);
  // What `path` is; a name that is not there gives facts with exists false.
  virtual NameFacts Inspect(const std::string& path) = 0;
  // The names in a directory (not "." and ".."), in no particular order.
  // `dir` is the directory as it begins a path: "" for the current
  // directory, else ending in its separator ("a/b/", "/") or, on Windows,
  // a drive ("D:"). A directory that does not exist has no names.
  [[nodiscard]] virtual int ListDirectory(const std::string& dir,
                                          std::vector<std::string>* names) = 0;
  virtual bool IsTerminal(int handle) = 0;
  // True when the handle is a character device: a terminal or console, the
  // null device, a serial line, /dev/full.
  virtual bool IsCharacterDevice(int handle) = 0;

  // The process environment as "NAME=value" entries in stored order,
  // terminated by a null pointer.
  virtual const char* const* Environment() = 0;
  // Nanoseconds of the wall clock.
  virtual uint64_t ClockNanoseconds() = 0;

  // Ends the process; never returns.
  virtual void Exit(int status) = 0;
};

// Ends the process through Sys() with `status`.
[[noreturn]] void EndProcess(int status);

// The process-wide system; the operating system's own unless a test put
// another one in its place.
System& Sys();
void SetSystem(System* system);
System& OperatingSystem();

// Forwards everything to another System, so that a test double overrides
// only what it needs.
class SystemWrapper : public System {
 public:
  explicit SystemWrapper(System* target) : target_(target) {}

  int Open(const std::string& path, OpenMode mode, int* handle) override {
    return target_->Open(path, mode, handle);
  }
  int Read(int handle, char* buffer, size_t length, size_t* got) override {
    return target_->Read(handle, buffer, length, got);
  }
  int ReadAt(int handle, int64_t offset, char* buffer, size_t length, size_t* got) override {
    return target_->ReadAt(handle, offset, buffer, length, got);
  }
  int Write(int handle, const char* buffer, size_t length) override {
    return target_->Write(handle, buffer, length);
  }
  int Size(int handle, int64_t* size) override { return target_->Size(handle, size); }
  int Sync(int handle) override { return target_->Sync(handle); }
  int Close(int handle) override { return target_->Close(handle); }
  int CheckRegular(int handle) override { return target_->CheckRegular(handle); }
  bool IsSameFile(int handle, const std::string& path) override {
    return target_->IsSameFile(handle, path);
  }
  int CopyAccess(int from, int to) override { return target_->CopyAccess(from, to); }
  int Erase(const std::string& path) override { return target_->Erase(path); }
  int EraseIfPresent(const std::string& path) override { return target_->EraseIfPresent(path); }
  int CheckErasable(const std::string& path) override { return target_->CheckErasable(path); }
  bool IsPlacedByAnother(const std::string& path) override {
    return target_->IsPlacedByAnother(path);
  }
  bool IsMoreOpenThan(int handle, int than) override {
    return target_->IsMoreOpenThan(handle, than);
  }
  std::string OtherAccountOwning(const std::string& path) override {
    return target_->OtherAccountOwning(path);
  }
  int Rename(const std::string& from, const std::string& to) override {
    return target_->Rename(from, to);
  }
  int CreateUnique(const std::string& prefix, std::string* path, int* handle) override {
    return target_->CreateUnique(prefix, path, handle);
  }
  int MoveBeside(int handle, const std::string& path, const std::string& prefix,
                 std::string* made) override {
    return target_->MoveBeside(handle, path, prefix, made);
  }
  int RenameOpen(int handle, const std::string& from, const std::string& to) override {
    return target_->RenameOpen(handle, from, to);
  }
  int SyncDirectory(const std::string& path) override { return target_->SyncDirectory(path); }
  int OpenLock(const std::string& name, int* handle) override {
    return target_->OpenLock(name, handle);
  }
  int OpenOwnFile(const std::string& path, int* handle) override {
    return target_->OpenOwnFile(path, handle);
  }
  int TryLock(int handle, bool* taken) override { return target_->TryLock(handle, taken); }
  int UnlockAndClose(int handle) override { return target_->UnlockAndClose(handle); }
  void Sleep(uint32_t milliseconds) override { target_->Sleep(milliseconds); }
  uint64_t MonotonicMilliseconds() override { return target_->MonotonicMilliseconds(); }
  bool IsFile(const std::string& path) override { return target_->IsFile(path); }
  NameFacts Inspect(const std::string& path) override { return target_->Inspect(path); }
  int ListDirectory(const std::string& dir, std::vector<std::string>* names) override {
    return target_->ListDirectory(dir, names);
  }
  bool IsTerminal(int handle) override { return target_->IsTerminal(handle); }
  bool IsCharacterDevice(int handle) override { return target_->IsCharacterDevice(handle); }
  const char* const* Environment() override { return target_->Environment(); }
  uint64_t ClockNanoseconds() override { return target_->ClockNanoseconds(); }
  void Exit(int status) override { target_->Exit(status); }

 protected:
  System* target() { return target_; }

 private:
  System* target_;
};

}  // namespace dos
