// The lock the runs take, as another node's run takes it: an open file
// description's write lock of the first byte of the file.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace testing_support {

// Takes (F_WRLCK) or lets go of (F_UNLCK) the lock through `fd`, which must
// be open for writing to take it; waits for another holder when `wait`.
inline bool SetFirstByteLock(int fd, short type, bool wait = true) {
  struct flock range = {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 1;
  int rc;
  do {
    rc = fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

inline bool LockFirstByte(int fd, bool wait = true) {
  return SetFirstByteLock(fd, F_WRLCK, wait);
}
inline bool UnlockFirstByte(int fd) {
  return SetFirstByteLock(fd, F_UNLCK);
}

// Opens the file `path`, made private when missing, and takes its lock,
// waiting for it; the open file, or -1 when it cannot.
inline int HoldLockFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0 && !LockFirstByte(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace testing_support
