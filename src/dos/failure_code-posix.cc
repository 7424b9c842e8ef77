#include <errno.h>
#include <sys/stat.h>

#include "dos/failure_code.h"
#include "dos/path.h"

namespace dos {
namespace {

bool DirectoryOfPathExists(const std::string& path) {
  if (DirectoryPrefixOf(path).empty()) return true;  // the current directory
  const std::string dir = DirectoryOf(path);
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int FailureCodeFromError(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return DirectoryOfPathExists(path) ? kFileNotFound : kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EEXIST:
    case ENXIO:  // a socket, or a device or FIFO that cannot be opened so
      return kAccessDenied;
    case EXDEV:
      return kNotSameDevice;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EBADF:
      return kFileNotOpen;
    case EROFS:
      return kWriteProtected;
    // A network filesystem whose server went away or cannot be reached, a
    // file replaced or removed on another machine while open here (ESTALE),
    // or the server's locks lost or not to be had: the board's drive is
    // not ready. A plain input/output error (EIO) stays a general failure.
    case ESTALE:
    case ENOTCONN:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ETIMEDOUT:
    case ENOLCK:
    case EBADFD:
    case EREMOTEIO:
    case ENOMEDIUM:
      return kDriveNotReady;
    default:
      return kGeneralFailure;
  }
}

}  // namespace dos
