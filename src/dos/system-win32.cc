// The operating system's own System, for Windows. Files are Win32 handles
// behind the small numbers the rest of the program uses; standard input and
// output are read and written as they are, byte for byte, with no text-mode
// translation anywhere.
#include <windows.h>
// After windows.h:
#include <aclapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "dos/failure_code.h"
#include "dos/file_calls-win32.h"
#include "dos/new_file_access-win32.h"
#include "dos/oem_text-win32.h"
#include "dos/output_lock-win32.h"
#include "dos/path.h"
#include "dos/short_string.h"
#include "dos/system.h"

namespace dos {
namespace {

// Writes to standard output go out in pieces a console takes in one call.
constexpr DWORD kConsoleChunk = 32 * 1024;
constexpr DWORD kFileChunk = 1 << 30;

CRITICAL_SECTION output_lock;
struct OutputLockInit {
  OutputLockInit() { InitializeCriticalSection(&output_lock); }
} output_lock_init;

int Failed(DWORD error, const std::string& path = {}) {
  return FailureCodeFromError(static_cast<int>(error), path);
}
int Failed(const std::string& path = {}) {
  return Failed(GetLastError(), path);
}

bool IsReadOnly(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}
bool IsDirectory(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The serial number of the volume that holds the file or directory `path`
// leads to, links and junctions followed: what tells two volumes apart
// behind one drive letter. False when the system cannot say.
bool VolumeSerialOf(const std::string& path, DWORD* serial) {
  HANDLE native =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (native == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = GetFileInformationByHandle(native, &info);
  CloseHandle(native);
  if (known) *serial = info.dwVolumeSerialNumber;
  return known;
}

// The calls that move a file and read one; a test may put stand-ins in
// their place.
MoveFileCall move_file = nullptr;
ReadFileCall read_file = nullptr;
SetFileInformationCall rename_by_handle = nullptr;

// `path` from the root of its drive; `path` itself when the system cannot
// say.
std::string FullPath(const std::string& path) {
  char full[MAX_PATH + 1];
  DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (length == 0 || length > MAX_PATH) return path;
  return std::string(full, length);
}

// The file attributes a replaced message keeps: how the board's tools show
// it. Read-only never comes over, as a read-only message is never replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Access for the running user and the machine's own administration: a
// protected DACL with full access for the user the process runs as, the
// local Administrators group and SYSTEM, so that the board's service
// account and a sysop at an elevated prompt can both work with what the
// other left. Built once; when the system cannot say who the user is, the
// file gets the directory's default access.
class OwnerOnly {
 public:
  OwnerOnly() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user_.resize(size);
    bool known = size > 0 && GetTokenInformation(token, TokenUser, user_.data(), size, &size);
    CloseHandle(token);
    if (!known) return;
    PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
    DWORD admins_size = sizeof admins_, system_size = sizeof system_;
    if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins_, &admins_size) ||
        !CreateWellKnownSid(WinLocalSystemSid, nullptr, system_, &system_size))
      return;
    PSID sids[] = {sid, admins_, system_};
    size_t acl_size = sizeof(ACL);
    for (PSID entry : sids) acl_size += sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(entry);
    acl_.resize(acl_size);
    PACL acl = reinterpret_cast<PACL>(acl_.data());
    if (!InitializeAcl(acl, static_cast<DWORD>(acl_.size()), ACL_REVISION)) return;
    // The user's own entry only once when the process runs as SYSTEM.
    for (PSID entry : sids)
      if ((entry == sid || !EqualSid(entry, sid)) &&
          !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, entry))
        return;
    if (!InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))
      return;
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    ready_ = true;
  }
  SECURITY_ATTRIBUTES* attributes() { return ready_ ? &attributes_ : nullptr; }
  // The user the process runs as; null when the system cannot say.
  PSID user() {
    return user_.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
  }

 private:
  std::vector<unsigned char> user_;  // a TOKEN_USER, whose SID the ACL names
  alignas(void*) unsigned char admins_[SECURITY_MAX_SID_SIZE] = {};
  alignas(void*) unsigned char system_[SECURITY_MAX_SID_SIZE] = {};
  std::vector<unsigned char> acl_;
  SECURITY_DESCRIPTOR descriptor_ = {};
  SECURITY_ATTRIBUTES attributes_ = {};
  bool ready_ = false;
};

OwnerOnly& TheOwnerOnly() {
  static OwnerOnly owner_only;
  return owner_only;
}

// True when the file open as `native` belongs to the running user: its
// owner is the process's user, or the owner the process gives new files
// (an administrators' group, for an elevated run). A system that keeps no
// owners (a FAT drive) has everyone's files as the user's own.
bool IsOwnFile(HANDLE native) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD error = GetSecurityInfo(native, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                                nullptr, nullptr, &descriptor);
  if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return true;
  if (error != ERROR_SUCCESS) return false;
  bool own = false;
  PSID user = TheOwnerOnly().user();
  if (owner != nullptr && user != nullptr && EqualSid(owner, user)) own = true;
  HANDLE token = nullptr;
  if (!own && owner != nullptr && OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    DWORD size = 0;
    GetTokenInformation(token, TokenOwner, nullptr, 0, &size);
    std::vector<unsigned char> default_owner(size);
    if (size > 0 && GetTokenInformation(token, TokenOwner, default_owner.data(), size, &size))
      own = EqualSid(owner, reinterpret_cast<TOKEN_OWNER*>(default_owner.data())->Owner);
    CloseHandle(token);
  }
  LocalFree(descriptor);
  return own;
}

// Attributes and identity of the file `path` leads to, links followed; with
// `own_entry`, of the entry itself, a link never followed.
bool InformationOf(const std::string& path, BY_HANDLE_FILE_INFORMATION* info,
                   bool own_entry = false) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (own_entry ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
  HANDLE native =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, flags, nullptr);
  if (native == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileInformationByHandle(native, info);
  CloseHandle(native);
  return known;
}

// True when the file open as `native` is the directory entry `path` names,
// not a file a link in its place leads to. Opened with the reparse point
// flag, a Windows link is its own entry; but where the system reaches every
// file through a POSIX symbolic link (Wine does), even that handle is the
// file the link names, and deleting it would take that file. Only the last
// component is compared, so the path is asked for without its volume: a
// volume with no drive letter (a RAM disk, a mounted folder, a file system
// in user space) has no path with one.
bool IsNamedEntry(HANDLE native, const std::string& path) {
  std::string final_path(MAX_PATH + 1, '\0');
  DWORD length = GetFinalPathNameByHandleA(native, final_path.data(),
                                           static_cast<DWORD>(final_path.size()), VOLUME_NAME_NONE);
  if (length >= final_path.size()) {  // too long for the buffer: the size it takes
    final_path.resize(length + 1);
    length = GetFinalPathNameByHandleA(native, final_path.data(),
                                       static_cast<DWORD>(final_path.size()), VOLUME_NAME_NONE);
  }
  if (length == 0 || length >= final_path.size()) return false;
  std::string_view entry(final_path.data(), length);
  std::string full = FullPath(path);
  std::string_view named(full);
  entry.remove_prefix(entry.find_last_of("\\/") + 1);
  named.remove_prefix(named.find_last_of("\\/") + 1);
  return SameIgnoringAsciiCase(entry, named);
}

// The handles behind the program's numbers: 0 and 1 are the standard
// handles, the rest index `table`.
class HandleTable {
 public:
  HANDLE Get(int handle) const {
    if (handle == kStdIn) return GetStdHandle(STD_INPUT_HANDLE);
    if (handle == kStdOut) return GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle < kFirst || static_cast<size_t>(handle) >= table_.size()) return nullptr;
    return table_[static_cast<size_t>(handle)];
  }
  int Add(HANDLE native) {
    if (table_.size() < size_t{kFirst}) table_.resize(size_t{kFirst}, nullptr);
    for (size_t i = size_t{kFirst}; i < table_.size(); ++i) {
      if (table_[i] == nullptr) {
        table_[i] = native;
        return static_cast<int>(i);
      }
    }
    table_.push_back(native);
    return static_cast<int>(table_.size() - 1);
  }
  // The handle, taken out of the table; null when there was none.
  HANDLE Remove(int handle) {
    if (handle < kFirst || static_cast<size_t>(handle) >= table_.size()) return nullptr;
    HANDLE native = table_[static_cast<size_t>(handle)];
    table_[static_cast<size_t>(handle)] = nullptr;
    return native;
  }

 private:
  static constexpr int kFirst = 3;  // 2 stays standard error's
  std::vector<HANDLE> table_;
};

bool Usable(HANDLE native) {
  return native != nullptr && native != INVALID_HANDLE_VALUE;
}

class Win32System : public System {
 public:
  // Names are the board's bytes, in the OEM code page, in every file call
  // of the process.
  Win32System() { SetFileApisToOEM(); }

  int Open(const std::string& path, OpenMode mode, int* handle) override {
    HANDLE native;
    if (mode == OpenMode::kRead) {
      native = CreateFileA(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      // A device that cannot be opened so ("CON" with no console): no file.
      if (native == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_HANDLE)
        return kAccessDenied;
    } else if (mode == OpenMode::kCreate) {
      // The read-only attribute is the board's: a file that has it is never
      // created over, whatever the account may do.
      DWORD attributes = GetFileAttributesA(path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES &&
          (IsDirectory(attributes) || IsReadOnly(attributes)))
        return kAccessDenied;
      native = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    } else {
      // A name that is there in any form (a file, a link or junction,
      // dangling or not, a directory) is refused. CREATE_NEW with the
      // reparse point flag never goes through a link put there after the
      // look; the file is its creator's alone. Read back through the
      // handle; WRITE_DAC, so that the message's access can be given to it
      // before it takes the message's place; DELETE, so that it is moved
      // there by its handle. Not shared for deletion, so that nothing can
      // rename or remove it while it is open.
      if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return kAccessDenied;
      native = CreateFileA(path.c_str(),
                           GENERIC_READ | GENERIC_WRITE | FILE_READ_ATTRIBUTES | WRITE_DAC | DELETE,
                           FILE_SHARE_READ, OwnerOnlyAccess(), CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (native == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return kAccessDenied;
        return Failed(error, path);
      }
    }
    if (native == INVALID_HANDLE_VALUE) return Failed(path);
    if (GetFileType(native) == FILE_TYPE_DISK) {
      BY_HANDLE_FILE_INFORMATION info;
      if (GetFileInformationByHandle(native, &info) && IsDirectory(info.dwFileAttributes)) {
        CloseHandle(native);
        return kAccessDenied;
      }
    }
    *handle = handles_.Add(native);
    return 0;
  }

  int Read(int handle, char* buffer, size_t length, size_t* got) override {
    HANDLE native = handles_.Get(handle);
    if (!Usable(native)) return kFileNotOpen;
    DWORD want = length > kFileChunk ? kFileChunk : static_cast<DWORD>(length);
    ReadFileCall read = read_file != nullptr ? read_file : ::ReadFile;
    for (;;) {
      DWORD n = 0;
      SetLastError(ERROR_SUCCESS);
      bool done = read(native, buffer, want, &n, nullptr);
      DWORD error = GetLastError();
      // Ctrl-C or Ctrl-Break at the console cuts a read short: it fails, or
      // (as Windows does it) it succeeds with no bytes and says it was cut
      // short, which is no end of the input. The control handler is about
      // to end the run; should it not (the host turned Ctrl-C off), the
      // caller is still to answer, so read again.
      if (error == ERROR_OPERATION_ABORTED && (!done || n == 0)) {
        ::Sleep(10);
        continue;
      }
      if (done) {
        *got = n;
        return 0;
      }
      // The writer of a pipe has gone: the end of the input.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
        *got = 0;
        return 0;
      }
      return Failed(error);
    }
  }

  int ReadAt(int handle, int64_t offset, char* buffer, size_t length, size_t* got) override {
    HANDLE native = handles_.Get(handle);
    if (!Usable(native)) return kFileNotOpen;
    // A read at an offset moves the position of a synchronous handle; put it
    // back, as the interface promises.
    LARGE_INTEGER zero = {}, position;
    if (!SetFilePointerEx(native, zero, &position, FILE_CURRENT)) return Failed();
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    DWORD want = length > kFileChunk ? kFileChunk : static_cast<DWORD>(length);
    DWORD n = 0;
    int code = 0;
    if (!ReadFile(native, buffer, want, &n, &at)) {
      DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF)
        n = 0;
      else
        code = Failed(error);
    }
    if (!SetFilePointerEx(native, position, nullptr, FILE_BEGIN) && code == 0) code = Failed();
    if (code == 0) *got = n;
    return code;
  }

  int Write(int handle, const char* buffer, size_t length) override {
    HANDLE native = handles_.Get(handle);
    if (!Usable(native)) return kFileNotOpen;
    bool is_stdout = handle == kStdOut;
    if (is_stdout) LockOutput();
    int code = 0;
    DWORD chunk = is_stdout ? kConsoleChunk : kFileChunk;
    while (length > 0) {
      DWORD want = length > chunk ? chunk : static_cast<DWORD>(length);
      DWORD n = 0;
      if (!WriteFile(native, buffer, want, &n, nullptr)) {
        code = Failed();
        break;
      }
      if (n == 0) {
        code = kDiskFull;
        break;
      }
      buffer += n;
      length -= n;
    }
    if (is_stdout) UnlockOutput();
    return code;
  }

  int Size(int handle, int64_t* size) override {
    HANDLE native = handles_.Get(handle);
    if (!Usable(native)) return kFileNotOpen;
    LARGE_INTEGER bytes;
    if (!GetFileSizeEx(native, &bytes)) return Failed();
    *size = bytes.QuadPart;
    return 0;
  }

  int Sync(int handle) override {
    HANDLE native = handles_.Get(handle);
    if (!Usable(native)) return kFileNotOpen;
    // A console or a pipe has nothing to put on a disk.
    if (GetFileType(native) != FILE_TYPE_DISK) return 0;
    if (!FlushFileBuffers(native)) return Failed();
    return 0;
  }

  int Close(int handle) override {
    HANDLE native = handles_.Remove(handle);
    if (!Usable(native)) return kFileNotOpen;
    if (!CloseHandle(native)) return Failed();
    return 0;
  }

  // A disk file that is no directory. Devices ("NUL", "CON", "COM1" are
  // found in every directory), pipes and consoles are not.
  int CheckRegular(int handle) override {
    HANDLE native = handles_.Get(handle);
    if (!Usable(native)) return kFileNotOpen;
    if (GetFileType(native) != FILE_TYPE_DISK) return kAccessDenied;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(native, &info)) return Failed();
    return IsDirectory(info.dwFileAttributes) ? kAccessDenied : 0;
  }

  // The same volume and file index: one file whatever junction, drive or
  // spelling of the directories leads to it; a link in the entry's own
  // place is the link, not the file.
  bool IsSameFile(int handle, const std::string& path) override {
    HANDLE native = handles_.Get(handle);
    BY_HANDLE_FILE_INFORMATION open_file, named;
    return Usable(native) && GetFileInformationByHandle(native, &open_file) &&
           InformationOf(path, &named, true) &&
           open_file.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
           open_file.nFileIndexHigh == named.nFileIndexHigh &&
           open_file.nFileIndexLow == named.nFileIndexLow;
  }

  // The message's attributes (hidden, system, archive, not indexed) and its
  // access control list. A list the message inherits from its directory is
  // inherited afresh by the file, which lies in the same directory; a list
  // of its own is copied. The owner stays the running user's, as only a
  // restore privilege may give a file to another account; that is no
  // failure. A system that keeps no access control lists (a FAT drive)
  // has none to copy.
  int CopyAccess(int from, int to) override {
    HANDLE source = handles_.Get(from), target = handles_.Get(to);
    if (!Usable(source) || !Usable(target)) return kFileNotOpen;
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandle(source, &info) ||
        !GetFileInformationByHandleEx(target, FileBasicInfo, &basic, sizeof basic))
      return Failed();
    DWORD wanted = (basic.FileAttributes & ~(kKeptAttributes | FILE_ATTRIBUTE_NORMAL)) |
                   (info.dwFileAttributes & kKeptAttributes);
    if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
    if (wanted != basic.FileAttributes) {
      basic.FileAttributes = wanted;
      basic.CreationTime.QuadPart = basic.LastAccessTime.QuadPart = 0;  // 0: unchanged
      basic.LastWriteTime.QuadPart = basic.ChangeTime.QuadPart = 0;
      if (!SetFileInformationByHandle(target, FileBasicInfo, &basic, sizeof basic)) return Failed();
    }
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = GetSecurityInfo(source, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, &dacl, nullptr, &descriptor);
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return 0;
    if (error != ERROR_SUCCESS) return Failed(error);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
    what |= (control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                          : UNPROTECTED_DACL_SECURITY_INFORMATION;
    error = SetSecurityInfo(target, SE_FILE_OBJECT, what, nullptr, nullptr, dacl, nullptr);
    LocalFree(descriptor);
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return 0;
    return error == ERROR_SUCCESS ? 0 : Failed(error);
  }

  // The entry itself goes, never the file a link names: a link (a symbolic
  // link or a junction) goes by itself, whatever it leads to, and a name
  // that the system can only open as the file behind a link is refused.
  // Anything else must pass CheckErasable. Another program may hold the
  // file open (a virus scanner that looks at every new file does): where
  // the system has POSIX deletion the name goes at once all the same;
  // elsewhere it stays until the last handle goes.
  int Erase(const std::string& path) override {
    bool at_once = false;
    return EraseEntry(path, &at_once);
  }

  // A leftover is erased so that its name can be made anew: where the name
  // outlives the erase, the run waits a little for the program that holds
  // the file to let go.
  int EraseIfPresent(const std::string& path) override {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
      int code = Failed(path);
      return code == kFileNotFound ? 0 : code;
    }
    bool at_once = false;
    int code = EraseEntry(path, &at_once);
    if (code == 0 && !at_once) WaitWhileNamed(path);
    return code;
  }

  int EraseEntry(const std::string& path, bool* at_once) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Failed(path);
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        (IsDirectory(attributes) || IsReadOnly(attributes)))
      return kAccessDenied;
    HANDLE native =
        CreateFileA(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (native == INVALID_HANDLE_VALUE) return Failed(path);
    int code = 0;
    if (!IsNamedEntry(native, path)) {
      code = kAccessDenied;
    } else if (DeleteAtOnce(native)) {
      *at_once = true;
    } else {
      FILE_DISPOSITION_INFO disposition = {TRUE};
      if (!SetFileInformationByHandle(native, FileDispositionInfo, &disposition,
                                      sizeof disposition))
        code = Failed(path);
    }
    CloseHandle(native);
    return code;
  }

  // The name's own entry must be there; the test is made on the file a link
  // (a symbolic link or a junction) leads to, and a dangling link passes,
  // as only the link would go.
  int CheckErasable(const std::string& path) override {
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Failed(path);
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      BY_HANDLE_FILE_INFORMATION target;
      if (!InformationOf(path, &target)) return IsDirectory(attributes) ? kAccessDenied : 0;
      attributes = target.dwFileAttributes;
    }
    if (IsDirectory(attributes) || IsReadOnly(attributes)) return kAccessDenied;
    return 0;
  }

  // One rename by the file system, which replaces `to` in the same step:
  // the name leads to the old file until it leads to the new one, and a
  // move that fails leaves both files as they were. The file's attributes
  // and access were given to `from` before, by CopyAccess. Files on two
  // volumes, told apart by the volumes' serial numbers (a junction or a
  // directory link to another disk under the same drive letter is another
  // volume), or whatever the move itself finds on another device, give
  // 17. A `to` that another program holds open cannot be replaced (5).
  int Rename(const std::string& from, const std::string& to) override {
    DWORD from_volume = 0, to_volume = 0;
    if (VolumeSerialOf(from, &from_volume) && VolumeSerialOf(DirectoryOf(to), &to_volume) &&
        from_volume != to_volume)
      return kNotSameDevice;
    MoveFileCall move = move_file != nullptr ? move_file : MoveFileExA;
    if (!move(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return RenameFailed(from, to);
    return 0;
  }

  int CreateUnique(const std::string& prefix, std::string* path, int* handle) override {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = prefix + UniqueEnding();
      // Not shared for deletion, so that nothing can rename or remove it
      // while it is open; DELETE, so that it is moved by its handle (and a
      // run that fails or is stopped removes it through the handle).
      HANDLE native = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC | DELETE,
                                  FILE_SHARE_READ, OwnerOnlyAccess(), CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (native == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        return Failed(error, name);
      }
      *path = name;
      *handle = handles_.Add(native);
      return 0;
    }
    return kAccessDenied;
  }

  // A move of the open file by its handle, to a new name beside the
  // message; it has no other name to keep, as nothing shares its deletion.
  int MoveBeside(int handle, const std::string&, const std::string& prefix,
                 std::string* made) override {
    HANDLE native = handles_.Get(handle);
    if (!Usable(native)) return kFileNotOpen;
    if (OnOtherVolume(native, DirectoryOf(prefix))) return kNotSameDevice;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = prefix + UniqueEnding();
      DWORD error = MoveByHandle(native, name, false);
      if (error == ERROR_SUCCESS) {
        *made = name;
        return 0;
      }
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return Failed(error, name);
    }
    return kAccessDenied;
  }

  // The open file itself moved over `to` in one step. Another program that
  // holds the message open (a virus scanner, the board) refuses the move
  // for as long as it does: it is tried again for up to two seconds, by the
  // clock.
  int RenameOpen(int handle, const std::string& from, const std::string& to) override {
    HANDLE native = handles_.Get(handle);
    if (!Usable(native)) return kFileNotOpen;
    if (OnOtherVolume(native, DirectoryOf(to))) return kNotSameDevice;
    const ULONGLONG deadline = GetTickCount64() + kHeldMessageWait;
    for (;;) {
      DWORD error = MoveByHandle(native, to, true);
      if (error == ERROR_SUCCESS) return 0;
      bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                  error == ERROR_ACCESS_DENIED;
      if (!held || GetTickCount64() >= deadline) return RenameFailed(from, to, error);
      ::Sleep(10);
    }
  }

  // The replacing moves are written through, and the volume keeps its
  // directories in its own journal: there is nothing more to flush here.
  int SyncDirectory(const std::string&) override { return 0; }

  // The lock file of the current directory, opened or created, never
  // through a link or junction and never shared for deletion, so that it
  // stays while any run has it open. A new one is its creator's alone. The
  // lock on its first byte goes with Unlock, or with the process when its
  // holder is killed.
  int OpenLock(const std::string& name, int* handle) override {
    DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      return kAccessDenied;
    // Made new when missing (with its private access; Wine gives a file
    // opened-or-created none), else the one there opened.
    constexpr DWORD kAccess = GENERIC_READ | GENERIC_WRITE;
    constexpr DWORD kSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    constexpr DWORD kFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE native = CreateFileA(name.c_str(), kAccess, kSharing, OwnerOnlyAccess(), CREATE_NEW,
                                kFlags, nullptr);
    if (native == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
      native =
          CreateFileA(name.c_str(), kAccess, kSharing, nullptr, OPEN_EXISTING, kFlags, nullptr);
      // There, yet not to be opened: a link that leads nowhere.
      if (native == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND)
        return kAccessDenied;
    }
    if (native == INVALID_HANDLE_VALUE) return Failed(name);
    BY_HANDLE_FILE_INFORMATION info;
    int code = 0;
    if (GetFileType(native) != FILE_TYPE_DISK || !IsNamedEntry(native, name))
      code = kAccessDenied;
    else if (!GetFileInformationByHandle(native, &info))
      code = Failed(name);
    else if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
             info.nNumberOfLinks != 1)
      code = kAccessDenied;
    if (code != 0) {
      CloseHandle(native);
      return code;
    }
    *handle = handles_.Add(native);
    return 0;
  }

  // Shared for reading, writing and deletion, so that it holds up neither
  // the run that made the file nor its removal.
  int OpenOwnFile(const std::string& path, int* handle) override {
    HANDLE native =
        CreateFileA(path.c_str(), GENERIC_READ | READ_CONTROL,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (native == INVALID_HANDLE_VALUE) return Failed(path);
    BY_HANDLE_FILE_INFORMATION info;
    int code = 0;
    if (GetFileType(native) != FILE_TYPE_DISK || !IsNamedEntry(native, path))
      code = kAccessDenied;
    else if (!GetFileInformationByHandle(native, &info))
      code = Failed(path);
    else if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
             info.nNumberOfLinks != 1 || !IsOwnFile(native))
      code = kAccessDenied;
    if (code != 0) {
      CloseHandle(native);
      return code;
    }
    *handle = handles_.Add(native);
    return 0;
  }

  int TryLock(int handle, bool* taken) override {
    HANDLE native = handles_.Get(handle);
    if (!Usable(native)) return kFileNotOpen;
    OVERLAPPED first_byte = {};
    if (LockFileEx(native, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &first_byte)) {
      *taken = true;
      return 0;
    }
    DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) return Failed(error);
    *taken = false;
    return 0;
  }

  int UnlockAndClose(int handle) override {
    HANDLE native = handles_.Remove(handle);
    if (!Usable(native)) return kFileNotOpen;
    OVERLAPPED first_byte = {};
    bool unlocked = UnlockFileEx(native, 0, 1, 0, &first_byte);
    DWORD error = GetLastError();
    CloseHandle(native);
    // A handle whose lock was never taken has nothing to release, also when
    // another handle holds the byte (Wine then reports a lock violation).
    return unlocked || error == ERROR_NOT_LOCKED || error == ERROR_LOCK_VIOLATION ? 0
                                                                                  : Failed(error);
  }

  HANDLE Native(int handle) const { return handles_.Get(handle); }

  void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }
  uint64_t MonotonicMilliseconds() override { return GetTickCount64(); }

  bool IsFile(const std::string& path) override {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !IsDirectory(attributes);
  }

  NameFacts Inspect(const std::string& path) override {
    NameFacts facts;
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return facts;
    facts.exists = true;
    facts.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    facts.directory = IsDirectory(attributes);
    facts.regular = !facts.directory && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
    facts.read_only = IsReadOnly(attributes);
    // A directory's read-only attribute does not keep files from being
    // made in it; what the account may do there is its access list's
    // business, which this does not read.
    facts.writable = facts.directory || !facts.read_only;
    return facts;
  }

  int ListDirectory(const std::string& dir, std::vector<std::string>* names) override {
    names->clear();
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileExA((dir + "*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
          error == ERROR_NO_MORE_FILES)
        return 0;
      return Failed(error, dir);
    }
    do {
      std::string name = found.cFileName;
      if (name != "." && name != "..") names->push_back(std::move(name));
    } while (FindNextFileA(search, &found));
    DWORD error = GetLastError();
    FindClose(search);
    return error == ERROR_NO_MORE_FILES ? 0 : Failed(error, dir);
  }

  bool IsTerminal(int handle) override {
    DWORD mode;
    return GetConsoleMode(handles_.Get(handle), &mode) != 0;
  }

  // A console, NUL, a serial line or a printer.
  bool IsCharacterDevice(int handle) override {
    HANDLE native = handles_.Get(handle);
    return Usable(native) && GetFileType(native) == FILE_TYPE_CHAR;
  }

  // The environment block in its stored order, entries such as "=C:=C:\bbs"
  // included: they never match an upper-case name. Each call takes a fresh
  // copy of the block, in the OEM code page of the file calls, so that a
  // directory on the search path names the directory it names; the one
  // before goes.
  const char* const* Environment() override {
    block_.clear();
    if (wchar_t* wide = GetEnvironmentStringsW()) {
      const wchar_t* end = wide;
      while (*end) end += std::wcslen(end) + 1;
      block_ = OemFromWide(wide, static_cast<size_t>(end - wide));
      FreeEnvironmentStringsW(wide);
    }
    environment_.clear();
    for (size_t at = 0; at < block_.size(); at += std::strlen(block_.c_str() + at) + 1)
      environment_.push_back(block_.c_str() + at);
    environment_.push_back(nullptr);
    return environment_.data();
  }

  // The wall clock, which Windows 7 gives in steps of up to 15.6 ms (the
  // precise one came with Windows 8), and within a step the performance
  // counter's nanoseconds, so that runs started in one step still differ.
  uint64_t ClockNanoseconds() override {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    uint64_t ticks = (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    LARGE_INTEGER counter, frequency;
    uint64_t within = 0;
    if (QueryPerformanceCounter(&counter) && QueryPerformanceFrequency(&frequency) &&
        frequency.QuadPart >= 64) {
      uint64_t step = static_cast<uint64_t>(frequency.QuadPart) / 64;  // 15.625 ms
      uint64_t into = static_cast<uint64_t>(counter.QuadPart) % step;
      within = into * 1'000'000'000u / static_cast<uint64_t>(frequency.QuadPart);
    }
    return ticks * 100u + within;
  }

  // Like _exit: no clean-up of the C++ runtime, the status as it is.
  void Exit(int status) override {
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  }

 private:
  static constexpr ULONGLONG kHeldMessageWait = 2000;

  // True when the file open as `native` and the directory `dir` lie on two
  // volumes (told apart by their serial numbers); false when they do not or
  // the system cannot say, and the move itself tells.
  static bool OnOtherVolume(HANDLE native, const std::string& dir) {
    BY_HANDLE_FILE_INFORMATION info;
    DWORD dir_volume = 0;
    return GetFileInformationByHandle(native, &info) && VolumeSerialOf(dir, &dir_volume) &&
           info.dwVolumeSerialNumber != dir_volume;
  }

  // Six hexadecimal digits of a mix of the clock, the process and a count.
  static std::string UniqueEnding() {
    static unsigned counter = 0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    unsigned mixed = static_cast<unsigned>(now.QuadPart) * 2654435761u ^
                     GetCurrentProcessId() * 40503u ^ ++counter * 2246822519u;
    static_assert(kUniqueEndingLength == 6, "an ending of six hexadecimal digits");
    char ending[16];
    std::snprintf(ending, sizeof ending, "%06X", mixed & 0xffffffu);
    return ending;
  }

  // Moves the open file to `to` by its handle (the handle needs DELETE);
  // the error, or ERROR_SUCCESS.
  static DWORD MoveByHandle(HANDLE native, const std::string& to, bool replace) {
    // The new name in the system's own form, from the root: \??\C:\...,
    // or \??\UNC\server\share\... for a network path.
    std::wstring full = WideFromOem(FullPath(to));
    std::wstring nt;
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\"))
      nt = L"\\??\\" + full.substr(4);
    else if (full.starts_with(L"\\\\"))
      nt = L"\\??\\UNC\\" + full.substr(2);
    else
      nt = L"\\??\\" + full;
    const size_t bytes = nt.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + bytes + sizeof(wchar_t), 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(bytes);
    std::memcpy(info->FileName, nt.data(), bytes);
    SetFileInformationCall call =
        rename_by_handle != nullptr ? rename_by_handle : SetFileInformationByHandle;
    if (call(native, FileRenameInfo, info, static_cast<DWORD>(buffer.size()))) return ERROR_SUCCESS;
    DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
  }

  int RenameFailed(const std::string& from, const std::string& to, DWORD error = GetLastError()) {
    // Tell which of the two names is missing.
    if ((error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) &&
        GetFileAttributesA(from.c_str()) == INVALID_FILE_ATTRIBUTES)
      return Failed(error, from);
    return Failed(error, to);
  }

  // Deletes the open file's name now, though other handles stay open
  // (FileDispositionInfoEx with POSIX semantics: Windows 10 1709 and later,
  // on NTFS). False where the system or the file system cannot.
  static bool DeleteAtOnce(HANDLE native) {
    struct {
      ULONG Flags;
    } disposition = {kDispositionDelete | kDispositionPosixSemantics};
    return SetFileInformationByHandle(native, kFileDispositionInfoEx, &disposition,
                                      sizeof disposition);
  }
  static constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
  static constexpr ULONG kDispositionDelete = 0x1, kDispositionPosixSemantics = 0x2;

  // Waits up to two seconds, by the clock, for a name marked for deletion to
  // go; what holds it longer meets the step that needs the name.
  static void WaitWhileNamed(const std::string& path) {
    ULONGLONG deadline = GetTickCount64() + 2000;
    for (;;) {
      if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
      }
      if (GetTickCount64() >= deadline) return;
      ::Sleep(10);
    }
  }

  HandleTable handles_;
  std::string block_;  // entries, each ended by its NUL
  std::vector<const char*> environment_;
};

Win32System the_os;

}  // namespace

void LockOutput() {
  EnterCriticalSection(&output_lock);
}
bool TryLockOutput(unsigned long milliseconds) {
  // Against the clock: a Sleep(1) may last 15.6 ms.
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (;;) {
    if (TryEnterCriticalSection(&output_lock)) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(1);
  }
}
void UnlockOutput() {
  LeaveCriticalSection(&output_lock);
}

SECURITY_ATTRIBUTES* OwnerOnlyAccess() {
  static OwnerOnly owner_only;
  return owner_only.attributes();
}

System& OperatingSystem() {
  return the_os;
}

void SetMoveFile(MoveFileCall call) {
  move_file = call;
}
void SetReadFile(ReadFileCall call) {
  read_file = call;
}
void SetRenameByHandle(SetFileInformationCall call) {
  rename_by_handle = call;
}

bool MarkForDeletion(int handle) {
  // The table is the process's one System's; only the break handler calls
  // this, as the process ends.
  HANDLE native = the_os.Native(handle);
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return Usable(native) &&
         SetFileInformationByHandle(native, FileDispositionInfo, &disposition, sizeof disposition);
}

void EndProcess(int status) {
  Sys().Exit(status);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  for (;;) Sleep(INFINITE);
}

}  // namespace dos
