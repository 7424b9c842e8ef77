// The operating system's own System, for POSIX systems.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "dos/failure_code.h"
#include "dos/path.h"
#include "dos/system.h"

extern char** environ;

namespace dos {
namespace {

int Failed(const std::string& path = {}) {
  return FailureCodeFromError(errno, path);
}

// A file whose owner may not write it is read-only on the board: it can be
// neither erased nor created over, whoever runs the program.
bool IsReadOnly(const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0;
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
        flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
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
    return fstat(handle, &open_file) == 0 && stat(path.c_str(), &named) == 0 &&
           open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
  }

  int CopyAccess(int from, int to) override {
    struct stat st;
    if (fstat(from, &st) != 0) return Failed();
    // As far as we may: the owner only for the superuser, the group for a
    // member of it. The mode comes after, as a change of owner can clear
    // some of its bits.
    if (fchown(to, st.st_uid, st.st_gid) != 0) {
      int kept_owner = fchown(to, static_cast<uid_t>(-1), st.st_gid);
      (void)kept_owner;  // not a member of the group either: ours stays
    }
    if (fchmod(to, st.st_mode & 0777) != 0) return Failed();
    return 0;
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

  int EraseIfPresent(const std::string& path) override {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
      int code = Failed(path);
      return code == kFileNotFound ? 0 : code;
    }
    return Erase(path);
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
    int fd;
    do {
      fd = open(name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    // A link put there since the look above.
    if (fd < 0) return errno == ELOOP ? kAccessDenied : Failed(name);
    int code = 0;
    if (fstat(fd, &st) != 0)
      code = Failed(name);
    else if (!S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1)
      code = kAccessDenied;
    else if ((st.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0)
      code = Failed(name);
    if (code != 0) {
      close(fd);
      return code;
    }
    *handle = fd;
    return 0;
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

  int TryLock(int handle, bool* taken) override {
    int rc;
    do {
      rc = flock(handle, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno != EWOULDBLOCK) return Failed();
    *taken = rc == 0;
    return 0;
  }

  int Unlock(int handle) override { return Close(handle); }

  void Sleep(uint32_t milliseconds) override {
    struct timespec left = {static_cast<time_t>(milliseconds / 1000),
                            static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
  }

  bool IsFile(const std::string& path) override {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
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

  bool IsTerminal(int handle) override { return isatty(handle) == 1; }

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

  void Exit(int status) override { _exit(status); }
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
