// The operating system's own System, for POSIX systems.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#ifdef __linux__
#include <linux/limits.h>
#include <sys/xattr.h>
#endif

#include <string>
#include <vector>

#include "dos/failure_code.h"
#include "dos/path.h"
#include "dos/system.h"

extern char** environ;

namespace dos {
namespace {

// Takes an open file description's lock on `range` without waiting: -1
// with EAGAIN (EACCES on some filesystems) while another holds it.
int SetLockWithoutWaiting(int fd, struct flock* range) {
  int rc;
  do {
    rc = fcntl(fd, F_OFD_SETLK, range);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

int Failed(const std::string& path = {}) {
  return FailureCodeFromError(errno, path);
}

// A file whose owner may not write it is read-only on the board: it can be
// neither erased nor created over, whoever runs the program.
bool IsReadOnly(const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0;
}

#ifdef __linux__
// The access list of a file beyond its mode bits, in the extended attribute
// the system keeps it in: a version word (2), then entries of a tag, the
// permission bits and an id, all little-endian.
constexpr char kAccessList[] = "system.posix_acl_access";
constexpr size_t kAccessListHeader = 4;
constexpr size_t kAccessListEntry = 8;
constexpr unsigned kOwningGroupEntry = 0x04;
constexpr unsigned kOthersEntry = 0x20;

unsigned TagOf(const unsigned char* entry) {
  return entry[0] | (entry[1] << 8);
}

// Cuts the owning group's entry of an access list to the rights of others;
// false when the list is not in the form described above.
bool CutOwningGroupToOthers(unsigned char* list, size_t length) {
  if (length < kAccessListHeader || (length - kAccessListHeader) % kAccessListEntry != 0 ||
      list[0] != 2 || list[1] != 0 || list[2] != 0 || list[3] != 0)
    return false;
  unsigned char* group = nullptr;
  unsigned char* others = nullptr;
  for (size_t at = kAccessListHeader; at < length; at += kAccessListEntry) {
    unsigned tag = TagOf(list + at);
    if (tag == kOwningGroupEntry) group = list + at;
    if (tag == kOthersEntry) others = list + at;
  }
  if (!group || !others) return false;
  group[2] &= others[2];
  group[3] &= others[3];
  return true;
}

bool HasAccessList(int handle) {
  return fgetxattr(handle, kAccessList, nullptr, 0) >= 0;
}

// Gives the file open as `to` the access list of the file open as `from`,
// exactly, or none when that has none, whatever `to` was given by the
// default list of its directory. With `group_kept` false, the owning
// group's entry is cut as its mode bits are. *given is true when a list was
// given: its entries for the owner, the mask and others are the mode's bits.
int CopyAccessList(int from, int to, bool group_kept, bool* given) {
  *given = false;
  static unsigned char list[XATTR_SIZE_MAX];
  ssize_t length = fgetxattr(from, kAccessList, list, sizeof list);
  if (length < 0) {
    // ENOTSUP: a filesystem without access lists, so none to copy.
    if (errno != ENODATA && errno != ENOTSUP) return Failed();
    if (fremovexattr(to, kAccessList) != 0 && errno != ENODATA && errno != ENOTSUP) return Failed();
    return 0;
  }
  if (!group_kept && !CutOwningGroupToOthers(list, static_cast<size_t>(length)))
    return kAccessDenied;
  if (fsetxattr(to, kAccessList, list, static_cast<size_t>(length), 0) != 0) {
    // The file system of `to` keeps no access lists: the message's cannot
    // be given, and less than it is not what the message had.
    if (errno == ENOTSUP || errno == EOPNOTSUPP) return kAccessDenied;
    return Failed();
  }
  *given = true;
  return 0;
}
#else
// No access lists beyond the mode bits here.
bool HasAccessList(int) {
  return false;
}

int CopyAccessList(int, int, bool, bool* given) {
  *given = false;
  return 0;
}
#endif

// Six letters and digits, as mkostemp's, from a generator seeded by the
// clock and the process.
std::string UniqueEnding() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static uint64_t state = 0;
  if (state == 0) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    state = (static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec)) ^
            (static_cast<uint64_t>(getpid()) << 32) ^ 0x9E3779B97F4A7C15u;
  }
  std::string ending(kUniqueEndingLength, 'X');
  for (char& c : ending) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    c = kAlphabet[state % (sizeof kAlphabet - 1)];
  }
  return ending;
}

class PosixSystem : public System {
 public:
  int Open(const std::string& path, OpenMode mode, int* handle) override {
    if (mode == OpenMode::kCreate) {
      struct stat st;
      if (stat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || IsReadOnly(st)))
        return kAccessDenied;
    }
    // Non-blocking for the open only, so that a FIFO never holds it up.
    int flags = O_CLOEXEC | O_NONBLOCK;
    mode_t permissions = 0666;
    switch (mode) {
      case OpenMode::kRead:
        flags |= O_RDONLY;
        break;
      case OpenMode::kCreate:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
      case OpenMode::kCreateNew:
        flags |= O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW;
        permissions = 0600;
        break;
    }
    int fd;
    do {
      fd = open(path.c_str(), flags, permissions);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Failed(path);
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
      close(fd);
      return kAccessDenied;
    }
    *handle = fd;
    return 0;
  }

  int Read(int handle, char* buffer, size_t length, size_t* got) override {
    ssize_t n;
    do {
      n = read(handle, buffer, length);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Failed();
    *got = static_cast<size_t>(n);
    return 0;
  }

  int ReadAt(int handle, int64_t offset, char* buffer, size_t length, size_t* got) override {
    ssize_t n;
    do {
      n = pread(handle, buffer, length, static_cast<off_t>(offset));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Failed();
    *got = static_cast<size_t>(n);
    return 0;
  }

  int Write(int handle, const char* buffer, size_t length) override {
    while (length > 0) {
      ssize_t n = write(handle, buffer, length);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Failed();
      if (n == 0) return kDiskFull;
      buffer += n;
      length -= static_cast<size_t>(n);
    }
    return 0;
  }

  int Size(int handle, int64_t* size) override {
    struct stat st;
    if (fstat(handle, &st) != 0) return Failed();
    *size = st.st_size;
    return 0;
  }

  int Sync(int handle) override {
    if (fsync(handle) != 0 && errno != EINVAL) return Failed();
    return 0;
  }

  int Close(int handle) override {
    // The descriptor is gone whatever close reports, except for EBADF.
    if (close(handle) != 0 && errno != EINTR) return Failed();
    return 0;
  }

  int CheckRegular(int handle) override {
    struct stat st;
    if (fstat(handle, &st) != 0) return Failed();
    return S_ISREG(st.st_mode) ? 0 : kAccessDenied;
  }

  bool IsSameFile(int handle, const std::string& path) override {
    struct stat open_file, named;
    return fstat(handle, &open_file) == 0 && lstat(path.c_str(), &named) == 0 &&
           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
  }

  int CopyAccess(int from, int to) override {
    struct stat st;
    if (fstat(from, &st) != 0) return Failed();
    // The group first, while `to` is still its owner's alone, so that it
    // gives nothing: as far as we may, for a member of the group (or the
    // superuser). Not a member: ours stays.
    if (fchown(to, static_cast<uid_t>(-1), st.st_gid) != 0) {
      // ours stays
    }
    struct stat now;
    if (fstat(to, &now) != 0) return Failed();
    bool group_kept = now.st_gid == st.st_gid;
    // Then the access list, before the mode: with the mode first, the
    // entries the directory's default list gave `to` would hold for a
    // moment.
    bool list_given = false;
    if (int code = CopyAccessList(from, to, group_kept, &list_given)) return code;
    // A list given holds the mode's bits (its group bits are the list's
    // mask). Else: a group that is not the message's gets no more than
    // anyone else, the group bits cut to those of others. Set-user-ID,
    // set-group-ID and sticky bits are never given.
    mode_t mode = st.st_mode & 0777;
    if (!group_kept) mode &= ~(070 & ~((mode & 07) << 3));
    if (!list_given && fchmod(to, mode) != 0) return Failed();
    // The owner last, for the superuser only; it can clear no bit given.
    if (now.st_uid != st.st_uid && fchown(to, st.st_uid, static_cast<uid_t>(-1)) != 0) {
      // not ours to give
    }
    return 0;
  }

  bool IsMoreOpenThan(int handle, int than) override {
    struct stat st, other;
    if (fstat(handle, &st) != 0 || fstat(than, &other) != 0) return true;
    mode_t group = (st.st_mode >> 3) & 07;
    mode_t others = st.st_mode & 07;
    // An access list's entries are not all in the bits: only a file open
    // to its owner alone is certainly no more open.
    if (HasAccessList(than)) return (group | others) != 0;
    mode_t its_others = other.st_mode & 07;
    // The group of `handle` gets from `than` its group bits where that is
    // its group too, else what everyone gets.
    mode_t its_group = st.st_gid == other.st_gid ? (other.st_mode >> 3) & 07 : its_others;
    return (group & ~its_group) != 0 || (others & ~its_others) != 0;
  }

  int Erase(const std::string& path) override {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return Failed(path);
    // A link goes by itself, whatever it leads to.
    if (!S_ISLNK(st.st_mode) && (S_ISDIR(st.st_mode) || IsReadOnly(st))) return kAccessDenied;
    if (unlink(path.c_str()) != 0) {
      // Something is mounted on the name: it is not ours to take away.
      if (errno == EBUSY) return kAccessDenied;
      return Failed(path);
    }
    return 0;
  }

  int CheckErasable(const std::string& path) override {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return Failed(path);
    if (S_ISLNK(st.st_mode)) {
      struct stat target;
      if (stat(path.c_str(), &target) != 0) return 0;  // dangling: only the link goes
      st = target;
    }
    if (S_ISDIR(st.st_mode) || IsReadOnly(st)) return kAccessDenied;
    return 0;
  }

  int Rename(const std::string& from, const std::string& to) override {
    if (rename(from.c_str(), to.c_str()) != 0) {
      int error = errno;
      // Tell which of the two names is missing.
      if (error == ENOENT && access(from.c_str(), F_OK) != 0)
        return FailureCodeFromError(error, from);
      return FailureCodeFromError(error, to);
    }
    return 0;
  }

  int CreateUnique(const std::string& prefix, std::string* path, int* handle) override {
    static_assert(kUniqueEndingLength == 6, "mkostemp makes an ending of six");
    std::string name = prefix + std::string(kUniqueEndingLength, 'X');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return Failed(name);
    *path = name;
    *handle = fd;
    return 0;
  }

  int MoveBeside(int handle, const std::string& path, const std::string& prefix,
                 std::string* made) override {
#ifdef __linux__
    // The file's own entry under /proc, followed: the file open as the
    // handle, whatever its names are now. (AT_EMPTY_PATH would do the same
    // without /proc, but needs a privilege.)
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", handle);
    std::string name;
    for (int attempt = 0;; ++attempt) {
      if (attempt == 100) return kAccessDenied;
      name = prefix + UniqueEnding();
      if (linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
      if (errno == EEXIST || errno == EINTR) continue;
      // Another filesystem; no /proc; a file system without hard links; a
      // file with no name left to link (ENOENT); a refusal to link it.
      if (errno == EXDEV || errno == ENOENT || errno == EPERM || errno == EMLINK ||
          errno == ENOTSUP || errno == EOPNOTSUPP)
        return kNotSameDevice;
      return Failed(name);
    }
    if (IsSameFile(handle, path) && unlink(path.c_str()) != 0 && errno != ENOENT) {
      int code = Failed(path);
      unlink(name.c_str());
      return code;
    }
    *made = name;
    return 0;
#else
    (void)handle;
    (void)path;
    (void)prefix;
    (void)made;
    return kNotSameDevice;
#endif
  }

  int RenameOpen(int handle, const std::string& from, const std::string& to) override {
    if (!IsSameFile(handle, from)) return kAccessDenied;
    return Rename(from, to);
  }

  int SyncDirectory(const std::string& path) override {
    std::string dir = DirectoryOf(path);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == EACCES ? 0 : Failed(dir);
    int code = 0;
    if (fsync(fd) != 0 && errno != EINVAL) code = Failed(dir);
    close(fd);
    return code;
  }

  int OpenLock(const std::string& name, int* handle) override {
    struct stat st;
    if (lstat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return kAccessDenied;
    // Open for writing, as a byte-range write lock needs; the run's own
    // lock file made read-only is opened for reading, given back its write
    // bit below and opened again.
    auto open_as = [&name](int access) {
      int fd;
      do {
        fd = open(name.c_str(), access | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
      } while (fd < 0 && errno == EINTR);
      return fd;
    };
    int access = O_RDWR;
    int fd = open_as(access);
    if (fd < 0 && errno == EACCES) fd = open_as(access = O_RDONLY);
    // A link put there since the look above.
    if (fd < 0) return errno == ELOOP ? kAccessDenied : Failed(name);
    int code = 0;
    if (fstat(fd, &st) != 0)
      code = Failed(name);
    else if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1)
      code = kAccessDenied;
    else if ((st.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0)
      code = Failed(name);
    if (code == 0 && access == O_RDONLY) {
      int writable = open(name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      struct stat again;
      if (writable < 0) {
        code = errno == ELOOP ? kAccessDenied : Failed(name);
      } else if (fstat(writable, &again) != 0 || again.st_dev != st.st_dev ||
                 again.st_ino != st.st_ino) {
        code = kAccessDenied;  // another file put under the name meanwhile
        close(writable);
      } else {
        close(fd);
        fd = writable;
      }
    }
    if (code != 0) {
      close(fd);
      return code;
    }
    *handle = fd;
    return 0;
  }

  std::string OtherAccountOwning(const std::string& path) override {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid == geteuid()) return {};
    long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 4096);
    struct passwd entry;
    struct passwd* found = nullptr;
    int rc;
    while ((rc = getpwuid_r(st.st_uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
      buffer.resize(buffer.size() * 2);
    if (rc == 0 && found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0')
      return found->pw_name;
    return "number " + std::to_string(st.st_uid);
  }

  int OpenOwnFile(const std::string& path, int* handle) override {
    int fd;
    do {
      fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == ELOOP ? kAccessDenied : Failed(path);
    struct stat st;
    int code = 0;
    if (fstat(fd, &st) != 0)
      code = Failed(path);
    else if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1)
      code = kAccessDenied;
    if (code != 0) {
      close(fd);
      return code;
    }
    *handle = fd;
    return 0;
  }

  // A byte-range lock of the first byte, the very byte the Windows build
  // locks: it is what NFS, GlusterFS and Samba carry to their servers and
  // what Wine makes of LockFileEx, so nodes on other machines, Windows nodes
  // over Samba and huemark.exe under Wine all see it. It belongs to this
  // open of the file (an open file description's lock), not to the
  // process: a second open in the same process is kept out as another
  // node's would be, and closing some other descriptor of the file lets
  // nothing go. A handle open only for reading can take no write lock; it
  // takes a read lock, which still keeps out every write lock.
  int TryLock(int handle, bool* taken) override {
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    int rc = SetLockWithoutWaiting(handle, &range);
    if (rc != 0 && errno == EBADF && (fcntl(handle, F_GETFL) & O_ACCMODE) == O_RDONLY) {
      range.l_type = F_RDLCK;
      rc = SetLockWithoutWaiting(handle, &range);
    }
    if (rc != 0 && errno != EAGAIN && errno != EACCES) return Failed();
    *taken = rc == 0;
    return 0;
  }

  // Closing the only descriptor of the open file lets its lock go.
  int UnlockAndClose(int handle) override {
    return Close(handle);
  }

  void Sleep(uint32_t milliseconds) override {
    struct timespec left = {static_cast<time_t>(milliseconds / 1000),
                            static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  uint64_t MonotonicMilliseconds() override {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  }

  bool IsFile(const std::string& path) override {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  bool IsPlacedByAnother(const std::string& path) override {
    struct stat entry, dir;
    if (lstat(path.c_str(), &entry) != 0) return false;
    if (stat(DirectoryOf(path).c_str(), &dir) != 0 || (dir.st_mode & S_IWOTH) == 0) return false;
    if (entry.st_uid != geteuid() && entry.st_uid != 0) return true;
    return !S_ISDIR(entry.st_mode) && entry.st_nlink > 1;
  }

  NameFacts Inspect(const std::string& path) override {
    NameFacts facts;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return facts;
    facts.exists = true;
    facts.link = S_ISLNK(st.st_mode);
    std::string dir = DirectoryOf(path);
    struct stat parent;
    facts.removable = access(dir.c_str(), W_OK | X_OK) == 0;
    if (facts.removable && stat(dir.c_str(), &parent) == 0 && (parent.st_mode & S_ISVTX) != 0)
      facts.removable = geteuid() == 0 || st.st_uid == geteuid() || parent.st_uid == geteuid();
    if (facts.link && stat(path.c_str(), &st) != 0) return facts;
    facts.directory = S_ISDIR(st.st_mode);
    facts.regular = S_ISREG(st.st_mode);
    facts.other_names = facts.regular && st.st_nlink > 1;
    facts.mine = st.st_uid == geteuid();
    facts.read_only = IsReadOnly(st);
    facts.others_may_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    facts.sticky = (st.st_mode & S_ISVTX) != 0;
    facts.writable = access(path.c_str(), facts.directory ? W_OK | X_OK : W_OK) == 0;
    facts.readable = access(path.c_str(), R_OK) == 0;
    return facts;
  }

  int ListDirectory(const std::string& dir, std::vector<std::string>* names) override {
    names->clear();
    DIR* stream = opendir(dir.empty() ? "." : dir.c_str());
    if (stream == nullptr) return errno == ENOENT || errno == ENOTDIR ? 0 : Failed(dir);
    errno = 0;
    while (const struct dirent* entry = readdir(stream)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names->push_back(std::move(name));
      errno = 0;
    }
    int code = errno != 0 ? Failed(dir) : 0;
    closedir(stream);
    return code;
  }

  bool IsTerminal(int handle) override {
    return isatty(handle) == 1;
  }

  bool IsCharacterDevice(int handle) override {
    struct stat st;
    return fstat(handle, &st) == 0 && S_ISCHR(st.st_mode);
  }

  const char* const* Environment() override {
    static const char* const kNone[] = {nullptr};
    return environ ? environ : kNone;
  }

  uint64_t ClockNanoseconds() override {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
  }

  void Exit(int status) override {
    _exit(status);
  }
};

PosixSystem the_os;

}  // namespace

System& OperatingSystem() {
  return the_os;
}

void EndProcess(int status) {
  Sys().Exit(status);
  _exit(status);  // a System's Exit never returns; make sure of it
}

}  // namespace dos
