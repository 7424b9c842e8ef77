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
      {ERROR_FILE_NOT_FOUND, 2},   {ERROR_PATH_NOT_FOUND, 3},       {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},    {ERROR_INVALID_DRIVE, 15},       {ERROR_NOT_SAME_DEVICE, 17},
      {ERROR_INVALID_HANDLE, 103}, {ERROR_SHARING_VIOLATION, 5},    {ERROR_LOCK_VIOLATION, 5},
      {ERROR_FILE_EXISTS, 5},      {ERROR_ALREADY_EXISTS, 5},       {ERROR_HANDLE_DISK_FULL, 101},
      {ERROR_DISK_FULL, 101},      {ERROR_WRITE_PROTECT, 150},      {ERROR_NOT_READY, 152},
      {ERROR_GEN_FAILURE, 162},    {ERROR_FILENAME_EXCED_RANGE, 3}, {ERROR_INVALID_NAME, 3},
      {ERROR_BROKEN_PIPE, 162},    {ERROR_NOT_ENOUGH_MEMORY, 162},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FailureCodeFromError(static_cast<int>(c.error)), c.code) << "error " << c.error;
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
