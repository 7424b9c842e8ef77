// Windows errors as the board's failure codes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "dos/failure_code.h"
#include "dos/system.h"
#include "support/temp_dir.h"

namespace dos {
namespace {

TEST(FailureCodeFromWindowsError, DosNumbersPassAndTheRestAreMapped) {
  struct Case {
    DWORD error;
    int code;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 2},
      {ERROR_PATH_NOT_FOUND, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},
      {ERROR_INVALID_DRIVE, 15},
      {ERROR_NOT_SAME_DEVICE, 17},
      {ERROR_INVALID_HANDLE, 103},
      {ERROR_SHARING_VIOLATION, 5},
      {ERROR_LOCK_VIOLATION, 5},
      {ERROR_FILE_EXISTS, 5},
      {ERROR_ALREADY_EXISTS, 5},
      {ERROR_HANDLE_DISK_FULL, 101},
      {ERROR_DISK_FULL, 101},
      {ERROR_WRITE_PROTECT, 150},
      {ERROR_NOT_READY, 152},
      {ERROR_GEN_FAILURE, 162},
      {ERROR_FILENAME_EXCED_RANGE, 3},
      {ERROR_BROKEN_PIPE, 162},
      {ERROR_NOT_ENOUGH_MEMORY, 162},
      // A share gone away: the drive not ready.
      {ERROR_NETNAME_DELETED, 152},
      {ERROR_UNEXP_NET_ERR, 152},
      {ERROR_SEM_TIMEOUT, 152},
      {ERROR_NETWORK_UNREACHABLE, 152},
      {ERROR_CONNECTION_ABORTED, 152},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FailureCodeFromError(static_cast<int>(c.error)), c.code) << "error " << c.error;
}

TEST(FailureCodeFromWindowsError, RefusalsAreAccessDeniedAndUnknownSharesNoPath) {
  // A refusal is access denied wherever it comes from: a share (65), a file
  // another program has mapped (1224), an owner or a privilege the account
  // may not give (1307, 1314), a replacement the system would not make
  // (1175, 1176), a policy (1260), a virus scanner (225, 226), encryption
  // (6002). A server or share the network does not know (53, 67) is a path
  // not found.
  struct Case {
    DWORD error;
    int code;
  } cases[] = {
      {ERROR_NETWORK_ACCESS_DENIED, 5},
      {ERROR_USER_MAPPED_FILE, 5},
      {ERROR_INVALID_OWNER, 5},
      {ERROR_PRIVILEGE_NOT_HELD, 5},
      {ERROR_UNABLE_TO_REMOVE_REPLACED, 5},
      {ERROR_UNABLE_TO_MOVE_REPLACEMENT, 5},
      {ERROR_ACCESS_DISABLED_BY_POLICY, 5},
      {225, 5},
      {226, 5},
      {ERROR_FILE_ENCRYPTED, 5},
      {ERROR_BAD_NETPATH, 3},
      {ERROR_BAD_NET_NAME, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FailureCodeFromError(static_cast<int>(c.error)), c.code) << "error " << c.error;
}

TEST(FailureCodeFromWindowsError, AnInvalidNameIsNotFoundWhereItsDirectoryIsThere) {
  // As DOS, and POSIX for the same name: a name the system cannot take in
  // a directory that is there names no file (2); behind a directory that
  // is not there, or in one that is itself such a name, no path (3).
  testing_support::TempDir dir;
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {"\"input.msg\"", 2},        {dir / "a?b", 2},
      {dir / "\"quoted\"", 2},     {dir / "missing\\a?b", 3},
      {dir / "a?b\\input.msg", 3}, {"T?:\\input.msg", 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FailureCodeFromError(ERROR_INVALID_NAME, c.path), c.code) << c.path;
  // What the system says opening such names.
  int handle = -1;
  EXPECT_EQ(OperatingSystem().Open(dir / "\"input.msg\"", OpenMode::kRead, &handle), kFileNotFound);
  EXPECT_EQ(OperatingSystem().Open(dir / "a\"b\\input.msg", OpenMode::kRead, &handle),
            kPathNotFound);
}

TEST(FailureCodeFromWindowsError, WhatTheSystemReportsForTheBoardsFailures) {
  testing_support::TempDir dir;
  int handle = -1;
  System& os = OperatingSystem();
  EXPECT_EQ(os.Open(dir / "missing.txt", OpenMode::kRead, &handle), kFileNotFound);
  EXPECT_EQ(os.Open(dir / "no-dir/missing.txt", OpenMode::kRead, &handle), kPathNotFound);
  EXPECT_EQ(os.Open(dir / "no-dir/new.txt", OpenMode::kCreate, &handle), kPathNotFound);
  EXPECT_EQ(os.Open(dir.path(), OpenMode::kRead, &handle), kAccessDenied);

  // A file another program holds without sharing.
  std::string held = dir / "held.txt";
  testing_support::WriteFile(held, "x");
  HANDLE exclusive = CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  EXPECT_EQ(os.Open(held, OpenMode::kRead, &handle), kAccessDenied);
  CloseHandle(exclusive);
}

}  // namespace
}  // namespace dos
