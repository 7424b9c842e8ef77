// Windows still reports the DOS error numbers for the failures the board
// knows by them; those pass through, and the rest are mapped as DOS would
// have reported the same trouble: a refusal (a network's, a privilege's, a
// file another program has mapped) is access denied, a name the network
// does not know is a path not found.
#include <windows.h>

#include "dos/failure_code.h"
#include "dos/path.h"

namespace dos {
namespace {

// A file a virus scanner will not let be opened (not in every SDK's
// headers).
constexpr int kVirusInfected = 225;
constexpr int kVirusDeleted = 226;

bool DirectoryOfPathExists(const std::string& path) {
  if (DirectoryPrefixOf(path).empty()) return true;  // the current directory
  DWORD attributes = GetFileAttributesA(DirectoryOf(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int FailureCodeFromError(int error, const std::string& path) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_DRIVE:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NOT_SAME_DEVICE:
      return error;
    // A name the system cannot take (a quote, a "?", a byte the code page
    // has no character for): DOS found no such file in a directory that is
    // there, and no such path when a directory in front of it is the
    // trouble, as POSIX reports the same name.
    case ERROR_INVALID_NAME:
      return DirectoryOfPathExists(path) ? kFileNotFound : kPathNotFound;
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return kPathNotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DELETE_PENDING:
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_USER_MAPPED_FILE:
    case ERROR_INVALID_OWNER:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_ACCESS_DISABLED_BY_POLICY:
    case kVirusInfected:
    case kVirusDeleted:
    case ERROR_FILE_ENCRYPTED:
      return kAccessDenied;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_FILE_TOO_LARGE:
      return kDiskFull;
    case ERROR_INVALID_HANDLE:
      return kFileNotOpen;
    // A share whose server went away or cannot be reached: the drive is
    // not ready, as for a network filesystem on POSIX.
    case ERROR_NETNAME_DELETED:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_BAD_NET_RESP:
    case ERROR_NETWORK_BUSY:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_REM_NOT_LIST:
    case ERROR_NET_WRITE_FAULT:
    case ERROR_SEM_TIMEOUT:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_HOST_UNREACHABLE:
    case ERROR_CONNECTION_ABORTED:
    case ERROR_NO_NET_OR_BAD_PATH:
      return kDriveNotReady;
    default:
      // The device errors, write-protected (19) to general failure (31),
      // are the DOS critical errors 0 to 12: codes 150 to 162.
      if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE)
        return kWriteProtected + (error - ERROR_WRITE_PROTECT);
      return kGeneralFailure;
  }
}

}  // namespace dos
