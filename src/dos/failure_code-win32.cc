// Windows still reports the DOS error numbers for the failures the board
// knows by them; those pass through, and the rest are mapped as on POSIX.
#include <windows.h>

#include "dos/failure_code.h"

namespace dos {

int FailureCodeFromError(int error, const std::string&) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_DRIVE:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NOT_SAME_DEVICE:
      return error;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
      return kPathNotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DELETE_PENDING:
    case ERROR_CANT_ACCESS_FILE:
      return kAccessDenied;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_FILE_TOO_LARGE:
      return kDiskFull;
    case ERROR_INVALID_HANDLE:
      return kFileNotOpen;
    default:
      // The device errors, write-protected (19) to general failure (31),
      // are the DOS critical errors 0 to 12: codes 150 to 162.
      if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE)
        return kWriteProtected + (error - ERROR_WRITE_PROTECT);
      return kGeneralFailure;
  }
}

}  // namespace dos
