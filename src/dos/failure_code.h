// The board's failure codes, and the mapping from the system's errors onto
// them. This is the only place that knows both sets of numbers.
#pragma once

#include <string>

namespace dos {

enum FailureCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kNotSameDevice = 17,
  kReadPastEnd = 100,
  kDiskFull = 101,
  kFileNotOpen = 103,
  kWriteProtected = 150,
  kDriveNotReady = 152,
  kGeneralFailure = 162,
};

// The code for the system error `error` (an errno value on POSIX, a
// GetLastError value on Windows) met while working on `path`. On POSIX a
// missing file is told apart from a missing directory by looking at the
// directory that should hold it; Windows tells them apart itself.
int FailureCodeFromError(int error, const std::string& path = {});

}  // namespace dos
