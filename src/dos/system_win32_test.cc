// The operating system's own System on Windows: its file, lock and
// environment operations, run against the real system.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h:
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dos/failure_code.h"
#include "dos/file_calls-win32.h"
#include "dos/new_file_access-win32.h"
#include "dos/oem_text-win32.h"
#include "dos/path.h"
#include "dos/system.h"
#include "support/non_ascii_names-win32.h"
#include "support/scoped_chdir.h"
#include "support/temp_dir.h"

namespace dos {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

class Win32SystemTest : public ::testing::Test {
 protected:
  System& os = OperatingSystem();
  TempDir dir_;

  std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes + "\r\n\n\x1a" + "end";
  }
  DWORD Attributes(const std::string& path) { return GetFileAttributesA(path.c_str()); }
};

TEST_F(Win32SystemTest, EveryByteGoesOutAndComesBackUnchanged) {
  std::string path = dir_ / "bytes.bin";
  int handle = -1;
  ASSERT_EQ(os.Open(path, OpenMode::kCreate, &handle), 0);
  std::string bytes = AllBytes();
  ASSERT_EQ(os.Write(handle, bytes.data(), bytes.size()), 0);
  ASSERT_EQ(os.Sync(handle), 0);
  ASSERT_EQ(os.Close(handle), 0);
  EXPECT_EQ(ReadFile(path), bytes);

  ASSERT_EQ(os.Open(path, OpenMode::kRead, &handle), 0);
  int64_t size = 0;
  ASSERT_EQ(os.Size(handle, &size), 0);
  EXPECT_EQ(size, static_cast<int64_t>(bytes.size()));
  std::string back(bytes.size() + 10, '?');
  size_t got = 0;
  ASSERT_EQ(os.Read(handle, back.data(), back.size(), &got), 0);
  EXPECT_EQ(back.substr(0, got), bytes);
  ASSERT_EQ(os.Read(handle, back.data(), back.size(), &got), 0);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(os.Close(handle), 0);
  EXPECT_EQ(os.Close(handle), kFileNotOpen);
}

// A console read that Ctrl-C or Ctrl-Break cut short, as Windows gives it:
// success with no bytes, the last error saying it was cut short (or, in
// `fail` mode, a failure); then the caller's line.
int reads = 0;
bool fail_first = false;
BOOL WINAPI CutShortRead(HANDLE, LPVOID buffer, DWORD length, LPDWORD got, LPOVERLAPPED) {
  if (++reads == 1) {
    *got = 0;
    SetLastError(ERROR_OPERATION_ABORTED);
    return fail_first ? FALSE : TRUE;
  }
  const char line[] = "yes\r\n";
  DWORD n = length < 5 ? length : 5;
  std::memcpy(buffer, line, n);
  *got = n;
  return TRUE;
}

TEST_F(Win32SystemTest, AReadCutShortAtTheConsoleIsNoEndOfInput) {
  // The control handler ends the run; where the host turned Ctrl-C off, no
  // handler comes and the caller is still to answer: the read goes on.
  for (bool fail : {false, true}) {
    fail_first = fail;
    reads = 0;
    SetReadFile(CutShortRead);
    char buffer[16];
    size_t got = 99;
    int code = os.Read(kStdIn, buffer, sizeof buffer, &got);
    SetReadFile(nullptr);
    EXPECT_EQ(code, 0) << fail;
    EXPECT_EQ(std::string(buffer, got), "yes\r\n") << fail;
    EXPECT_EQ(reads, 2) << fail;
  }
}

TEST_F(Win32SystemTest, ReadAtLeavesThePositionAlone) {
  std::string path = dir_ / "at.txt";
  WriteFile(path, "0123456789");
  int handle = -1;
  ASSERT_EQ(os.Open(path, OpenMode::kRead, &handle), 0);
  char buffer[4];
  size_t got = 0;
  ASSERT_EQ(os.Read(handle, buffer, 2, &got), 0);
  ASSERT_EQ(os.ReadAt(handle, 6, buffer, 4, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "6789");
  ASSERT_EQ(os.ReadAt(handle, 8, buffer, 4, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "89");
  ASSERT_EQ(os.ReadAt(handle, 50, buffer, 4, &got), 0);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(os.Read(handle, buffer, 3, &got), 0);
  EXPECT_EQ(std::string(buffer, got), "234");
  os.Close(handle);
}

TEST_F(Win32SystemTest, TheReadOnlyAttributeKeepsAFileAsItIs) {
  std::string path = dir_ / "input.msg";
  WriteFile(path, "keep", 0444);
  ASSERT_TRUE(Attributes(path) & FILE_ATTRIBUTE_READONLY);
  int handle = -1;
  EXPECT_EQ(os.Open(path, OpenMode::kCreate, &handle), kAccessDenied);
  EXPECT_EQ(os.CheckErasable(path), kAccessDenied);
  EXPECT_EQ(os.Erase(path), kAccessDenied);
  EXPECT_EQ(ReadFile(path), "keep");
  EXPECT_EQ(os.CheckErasable(dir_.path()), kAccessDenied);
  EXPECT_EQ(os.CheckErasable(dir_ / "missing"), kFileNotFound);

  WriteFile(path, "free", 0644);
  EXPECT_EQ(os.CheckErasable(path), 0);
  EXPECT_EQ(os.Erase(path), 0);
  EXPECT_FALSE(testing_support::Exists(path));
}

TEST_F(Win32SystemTest, RenameReplacesAFile) {
  std::string from = dir_ / "Tempmsg.$$$", to = dir_ / "input.msg";
  WriteFile(from, "new");
  EXPECT_EQ(os.Rename(from, to), 0) << "onto no file";
  EXPECT_EQ(ReadFile(to), "new");
  EXPECT_FALSE(testing_support::Exists(from));

  WriteFile(from, "newer");
  EXPECT_EQ(os.Rename(from, to), 0) << "over a file";
  EXPECT_EQ(ReadFile(to), "newer");
  EXPECT_FALSE(testing_support::Exists(from));

  EXPECT_EQ(os.Rename(dir_ / "missing", to), kFileNotFound);
  EXPECT_EQ(os.Rename(to, dir_ / "no-dir/x"), kPathNotFound);
  EXPECT_EQ(ReadFile(to), "newer");
}

// The open file itself is moved, by its handle: beside the message under a
// new name that only it has, then over the message.
TEST_F(Win32SystemTest, TheOpenFileIsMovedBesideTheMessageAndOverItByItsHandle) {
  testing_support::MakeDir(dir_ / "msgs");
  const std::string temp = dir_ / "Tempmsg.$$$", message = dir_ / "msgs\\input.msg";
  WriteFile(message, "old text");
  int handle = -1;
  ASSERT_EQ(os.Open(temp, OpenMode::kCreateNew, &handle), 0);
  ASSERT_EQ(os.Write(handle, "new text", 8), 0);
  std::string placed;
  const std::string prefix = dir_ / "msgs\\.$$";
  ASSERT_EQ(os.MoveBeside(handle, temp, prefix, &placed), 0);
  EXPECT_EQ(placed.rfind(prefix, 0), 0u) << placed;
  EXPECT_EQ(placed.size(), prefix.size() + kUniqueEndingLength) << placed;
  EXPECT_FALSE(testing_support::Exists(temp)) << "the file has one name only";
  EXPECT_TRUE(os.IsSameFile(handle, placed));
  ASSERT_EQ(os.RenameOpen(handle, placed, message), 0);
  EXPECT_TRUE(os.IsSameFile(handle, message));
  EXPECT_FALSE(testing_support::Exists(placed));
  EXPECT_EQ(os.Close(handle), 0);
  EXPECT_EQ(ReadFile(message), "new text");
}

// A move by handle that another program's hold refuses (a scanner that has
// the message open) is tried again for a while; then it fails with 5, the
// message as it was. Other failures are not tried again.
DWORD refused_with = 0;
int refusals_left = 0;
int renames_tried = 0;
BOOL WINAPI RefusingRename(HANDLE file, FILE_INFO_BY_HANDLE_CLASS what, LPVOID info, DWORD size) {
  if (what != FileRenameInfo) return SetFileInformationByHandle(file, what, info, size);
  ++renames_tried;
  if (refusals_left == 0) return SetFileInformationByHandle(file, what, info, size);
  if (refusals_left > 0) --refusals_left;
  SetLastError(refused_with);
  return FALSE;
}

struct ScopedRename {
  explicit ScopedRename(SetFileInformationCall call) { SetRenameByHandle(call); }
  ~ScopedRename() { SetRenameByHandle(nullptr); }
};

TEST_F(Win32SystemTest, AMoveOverAHeldMessageIsTriedAgainForAWhile) {
  ScopedRename stand_in(RefusingRename);
  const std::string message = dir_ / "input.msg";
  struct Case {
    const char* what;
    DWORD error;
    int refusals;  // -1: for ever
    int code;
    bool retried;
    bool moved;
  } cases[] = {
      {"held a moment", ERROR_SHARING_VIOLATION, 3, 0, true, true},
      {"denied a moment", ERROR_ACCESS_DENIED, 2, 0, true, true},
      {"held for good", ERROR_SHARING_VIOLATION, -1, kAccessDenied, true, false},
      {"a full disk", ERROR_DISK_FULL, -1, kDiskFull, false, false},
  };
  for (const Case& c : cases) {
    WriteFile(message, "old text");
    std::string from;
    int handle = -1;
    ASSERT_EQ(os.CreateUnique(dir_ / ".$$", &from, &handle), 0) << c.what;
    ASSERT_EQ(os.Write(handle, "new text", 8), 0);
    refused_with = c.error;
    refusals_left = c.refusals;
    renames_tried = 0;
    EXPECT_EQ(os.RenameOpen(handle, from, message), c.code) << c.what;
    EXPECT_EQ(renames_tried > 1, c.retried) << c.what << ": " << renames_tried << " tries";
    EXPECT_EQ(os.Close(handle), 0);
    EXPECT_EQ(ReadFile(message), c.moved ? "new text" : "old text") << c.what;
    if (!c.moved) {
      EXPECT_EQ(os.Erase(from), 0) << c.what;
    }
  }
}

// A device name ("CON", also with no console to open) is no message: 5,
// never the program's own fault.
TEST_F(Win32SystemTest, ADeviceNameIsNoFileToReplace) {
  for (const char* name : {"CON", "NUL"}) {
    int handle = -1;
    int code = os.Open(name, OpenMode::kRead, &handle);
    if (code == 0) {
      EXPECT_EQ(os.CheckRegular(handle), kAccessDenied) << name;
      os.Close(handle);
    } else {
      EXPECT_EQ(code, kAccessDenied) << name;
    }
  }
}

// A move that fails as the stand-in is told, touching nothing.
DWORD injected_error = 0;
int moves_tried = 0;
BOOL WINAPI FailingMove(LPCSTR, LPCSTR, DWORD) {
  ++moves_tried;
  SetLastError(injected_error);
  return FALSE;
}

// Puts MoveFileExA back when the test is done with its stand-in.
struct ScopedMove {
  explicit ScopedMove(MoveFileCall call) { SetMoveFile(call); }
  ~ScopedMove() { SetMoveFile(nullptr); }
};

TEST_F(Win32SystemTest, AMoveThatFailsLeavesBothFilesAsTheyWere) {
  std::string from = dir_ / "Tempmsg.$$$", to = dir_ / "input.msg";
  // A read-only message is left out: Windows refuses to move over one, Wine
  // does not, and the run tests the attribute itself before it moves.
  auto reset = [&] {
    WriteFile(from, "new text");
    WriteFile(to, "old text");
  };
  // What the system itself gives, here and on a real Windows.
  struct Real {
    const char* what;
    int code;
    std::function<void()> arrange;
    std::function<void()> undo;
  };
  HANDLE held = nullptr;
  auto hold = [&](const std::string& path, DWORD sharing) {
    held = CreateFileA(path.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
  };
  auto let_go = [&] { CloseHandle(held); };
  const DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  Real reals[] = {
      {"the message held open by another program, even shared for deleting", kAccessDenied,
       [&] { hold(to, kAll); }, let_go},
      {"the message held open without sharing", kAccessDenied, [&] { hold(to, FILE_SHARE_READ); },
       let_go},
      {"the new file held open without delete sharing", kAccessDenied,
       [&] { hold(from, FILE_SHARE_READ | FILE_SHARE_WRITE); }, let_go},
  };
  for (const Real& r : reals) {
    reset();
    r.arrange();
    EXPECT_EQ(os.Rename(from, to), r.code) << r.what;
    r.undo();
    EXPECT_EQ(ReadFile(from), "new text") << r.what;
    EXPECT_EQ(ReadFile(to), "old text") << r.what;
  }
  reset();
  testing_support::MakeDir(dir_ / "dir.msg");
  EXPECT_EQ(os.Rename(from, dir_ / "dir.msg"), kAccessDenied) << "a directory in its place";
  EXPECT_EQ(ReadFile(from), "new text");

  // What only a real disk, network or other program gives: each failure the
  // move can report comes back as its code, with nothing tried in its place.
  const DWORD errors[] = {
      ERROR_NOT_SAME_DEVICE,
      ERROR_ACCESS_DENIED,
      ERROR_SHARING_VIOLATION,
      ERROR_LOCK_VIOLATION,
      ERROR_ALREADY_EXISTS,
      ERROR_FILE_NOT_FOUND,
      ERROR_PATH_NOT_FOUND,
      ERROR_DISK_FULL,
      ERROR_HANDLE_DISK_FULL,
      ERROR_WRITE_PROTECT,
      ERROR_NOT_READY,
      ERROR_GEN_FAILURE,
      ERROR_CRC,
      ERROR_NETNAME_DELETED,
      ERROR_BAD_NETPATH,
      ERROR_UNEXP_NET_ERR,
      ERROR_FILENAME_EXCED_RANGE,
      ERROR_INVALID_NAME,
      ERROR_DELETE_PENDING,
      ERROR_CANT_ACCESS_FILE,
      ERROR_USER_MAPPED_FILE,
      ERROR_NOT_SUPPORTED,
      ERROR_IO_DEVICE,
      ERROR_NO_SYSTEM_RESOURCES,
  };
  ScopedMove stand_in(FailingMove);
  for (DWORD error : errors) {
    reset();
    injected_error = error;
    moves_tried = 0;
    int code = os.Rename(from, to);
    EXPECT_NE(code, 0) << error;
    EXPECT_EQ(code, FailureCodeFromError(static_cast<int>(error), to)) << error;
    EXPECT_EQ(moves_tried, 1) << error;
    EXPECT_EQ(ReadFile(from), "new text") << error;
    EXPECT_EQ(ReadFile(to), "old text") << error;
  }
  injected_error = ERROR_NOT_SAME_DEVICE;
  EXPECT_EQ(os.Rename(from, to), kNotSameDevice);
}

DWORD VolumeSerial(const std::string& path) {
  HANDLE native =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  BY_HANDLE_FILE_INFORMATION info = {};
  if (native != INVALID_HANDLE_VALUE) {
    GetFileInformationByHandle(native, &info);
    CloseHandle(native);
  }
  return info.dwVolumeSerialNumber;
}

TEST_F(Win32SystemTest, AFileOnAnotherVolumeIsAnotherDeviceBeforeAnythingIsMoved) {
  const char* drive = std::getenv("HUEMARK_TEST_OTHER_DRIVE");
  if (drive == nullptr || *drive == '\0') GTEST_SKIP() << "needs HUEMARK_TEST_OTHER_DRIVE";
  TempDir other(drive);
  if (VolumeSerial(dir_.path()) == VolumeSerial(other.path()))
    GTEST_SKIP() << "the two drives have one serial number here; the move tells them apart";
  std::string from = dir_ / "Tempmsg.$$$", to = other / "input.msg";
  WriteFile(from, "new text");
  WriteFile(to, "old text");
  ScopedMove stand_in(FailingMove);
  injected_error = ERROR_ACCESS_DENIED;
  moves_tried = 0;
  EXPECT_EQ(os.Rename(from, to), kNotSameDevice);
  EXPECT_EQ(moves_tried, 0);
  EXPECT_EQ(ReadFile(from), "new text");
  EXPECT_EQ(ReadFile(to), "old text");
}

// While it is open nothing can take a staging file's name away: it is not
// shared for deletion. A run that fails closes it first, and one that is
// stopped marks it through its handle, to go as the process ends.
TEST_F(Win32SystemTest, UniqueFilesAreNewAndNoOneTakesThemWhileOpen) {
  std::string prefix = dir_ / ".$$";
  std::string first, second;
  int a = -1, b = -1;
  ASSERT_EQ(os.CreateUnique(prefix, &first, &a), 0);
  ASSERT_EQ(os.CreateUnique(prefix, &second, &b), 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.rfind(prefix, 0), 0u);
  EXPECT_EQ(first.size(), prefix.size() + kUniqueEndingLength) << first;
  for (char c : first.substr(prefix.size())) EXPECT_TRUE(std::isalnum(c)) << first;
  ASSERT_EQ(os.Write(a, "abc", 3), 0);
  EXPECT_EQ(os.Erase(first), kAccessDenied);
  EXPECT_EQ(os.Rename(first, dir_ / "taken"), kAccessDenied);
  EXPECT_FALSE(MoveFileExA(first.c_str(), (dir_ / "taken").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(MarkForDeletion(b));
  os.Close(a);
  os.Close(b);
  EXPECT_EQ(ReadFile(first), "abc");
  EXPECT_FALSE(testing_support::Exists(second));
  EXPECT_FALSE(testing_support::Exists(dir_ / "taken"));
}

// The clean-up of staging copies opens them with OpenOwnFile: it neither
// holds up the run that made one nor takes a lock that run holds.
TEST_F(Win32SystemTest, OpenOwnFileOpensAPlainFileAndHoldsNoOneUp) {
  std::string live;
  int maker = -1;
  ASSERT_EQ(os.CreateUnique(dir_ / ".$$", &live, &maker), 0);
  bool taken = false;
  ASSERT_EQ(os.TryLock(maker, &taken), 0);
  ASSERT_TRUE(taken);
  int looker = -1;
  ASSERT_EQ(os.OpenOwnFile(live, &looker), 0);
  EXPECT_EQ(os.TryLock(looker, &taken), 0);
  EXPECT_FALSE(taken) << "the maker's lock was taken from it";
  EXPECT_EQ(os.Write(maker, "still mine", 10), 0);
  EXPECT_EQ(os.UnlockAndClose(looker), 0);
  EXPECT_EQ(os.UnlockAndClose(maker), 0);
  // Abandoned: taken, and removed while held.
  ASSERT_EQ(os.OpenOwnFile(live, &looker), 0);
  EXPECT_EQ(os.TryLock(looker, &taken), 0);
  EXPECT_TRUE(taken);
  EXPECT_EQ(os.Erase(live), 0);
  EXPECT_EQ(os.UnlockAndClose(looker), 0);
  EXPECT_FALSE(testing_support::Exists(live));
  testing_support::MakeDir(dir_ / "d");
  EXPECT_EQ(os.OpenOwnFile(dir_ / "d", &looker), kAccessDenied);
  EXPECT_EQ(os.OpenOwnFile(dir_ / "missing", &looker), kFileNotFound);
}

TEST_F(Win32SystemTest, TheNullDeviceIsACharacterDeviceAndADiskFileIsNot) {
  int device = -1, file = -1;
  ASSERT_EQ(os.Open("NUL", OpenMode::kCreate, &device), 0);
  ASSERT_EQ(os.Open(dir_ / "f.txt", OpenMode::kCreate, &file), 0);
  EXPECT_TRUE(os.IsCharacterDevice(device));
  EXPECT_FALSE(os.IsCharacterDevice(file));
  os.Close(device);
  os.Close(file);
}

TEST_F(Win32SystemTest, IsFileIsAFileThatIsNoDirectory) {
  WriteFile(dir_ / "f.txt", "x");
  testing_support::MakeDir(dir_ / "d.txt");
  EXPECT_TRUE(os.IsFile(dir_ / "f.txt"));
  EXPECT_TRUE(os.IsFile(dir_ / "F.TXT"));  // the file system folds case itself
  EXPECT_FALSE(os.IsFile(dir_ / "d.txt"));
  EXPECT_FALSE(os.IsFile(dir_ / "none.txt"));
}

TEST_F(Win32SystemTest, ADiskFileIsNoTerminal) {
  int handle = -1;
  ASSERT_EQ(os.Open(dir_ / "t.txt", OpenMode::kCreate, &handle), 0);
  EXPECT_FALSE(os.IsTerminal(handle));
  os.Close(handle);
}

TEST_F(Win32SystemTest, TheEnvironmentIsTheProcessBlockInItsOrder) {
  ASSERT_TRUE(SetEnvironmentVariableA("HUEMARK_WIN32_TEST", "a b;c"));
  std::vector<std::string> entries;
  for (const char* const* e = os.Environment(); *e; ++e) entries.push_back(*e);
  EXPECT_NE(std::find(entries.begin(), entries.end(), "HUEMARK_WIN32_TEST=a b;c"), entries.end());
  // Stored order: the block Windows keeps, without sorting or dropping.
  const char* block = GetEnvironmentStringsA();
  std::vector<std::string> stored;
  for (const char* p = block; *p; p += strlen(p) + 1) stored.push_back(p);
  FreeEnvironmentStringsA(const_cast<char*>(block));
  EXPECT_EQ(entries, stored);
  SetEnvironmentVariableA("HUEMARK_WIN32_TEST", nullptr);
}

TEST_F(Win32SystemTest, TheEnvironmentIsInTheOemCodePage) {
  // A directory on the search path is named as the file calls name it: in
  // the OEM code page (437 here: u-umlaut 0x81, sigma 0xE4; in the ANSI
  // code page 1252 the one is 0xFC and the other is not there at all). A
  // character the code page lacks is "?", which names no file.
  if (GetOEMCP() != 437) GTEST_SKIP() << "the OEM code page is " << GetOEMCP() << ", not 437";
  ASSERT_TRUE(SetEnvironmentVariableW(L"HUEMARK_WIN32_OEM", L"C:\\M\u00fcller\\\u03a3;\u20ac"));
  std::vector<std::string> entries;
  for (const char* const* e = os.Environment(); *e; ++e) entries.push_back(*e);
  SetEnvironmentVariableW(L"HUEMARK_WIN32_OEM", nullptr);
  EXPECT_NE(std::find(entries.begin(), entries.end(), "HUEMARK_WIN32_OEM=C:\\M\x81ller\\\xE4;?"),
            entries.end());
}

TEST_F(Win32SystemTest, NamesAreInTheOemCodePage) {
  // The same bytes in a file call name the file the OEM code page spells
  // with them.
  if (GetOEMCP() != 437) GTEST_SKIP() << "the OEM code page is " << GetOEMCP() << ", not 437";
  if (auto why = testing_support::WhyNoNonAsciiNames(WideFromOem(dir_.path())))
    GTEST_SKIP() << *why;
  std::wstring wide = WideFromOem(dir_.path()) + L"\\M\u00fcller\u03a3.txt";
  HANDLE made = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ::WriteFile(made, "oem", 3, &n, nullptr);
  CloseHandle(made);
  int handle = -1;
  ASSERT_EQ(os.Open(dir_ / "M\x81ller\xE4.txt", OpenMode::kRead, &handle), 0);
  char bytes[4];
  size_t got = 0;
  EXPECT_EQ(os.Read(handle, bytes, sizeof bytes, &got), 0);
  EXPECT_EQ(std::string(bytes, got), "oem");
  os.Close(handle);
  EXPECT_TRUE(os.IsFile(dir_ / "m\x81LLER\xE4.TXT"));
  std::vector<std::string> names;
  ASSERT_EQ(os.ListDirectory(dir_.path() + "\\", &names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"M\x81ller\xE4.txt"});
  EXPECT_EQ(os.Erase(dir_ / "M\x81ller\xE4.txt"), 0);
  EXPECT_EQ(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Win32SystemTest, TheClockMoves) {
  uint64_t a = os.ClockNanoseconds();
  Sleep(20);
  uint64_t b = os.ClockNanoseconds();
  EXPECT_GT(b, a);
  // After 2020, in nanoseconds since 1601.
  EXPECT_GT(a, 132223104000000000ull * 100);
}

// Handles stand for runs here: a lock is held by its handle, so a second
// handle, in this process or another, cannot take it meanwhile.
TEST_F(Win32SystemTest, TheLockFileIsTakenByOneHandleAtATime) {
  testing_support::ScopedChdir in(dir_.path());
  int first = -1, second = -1;
  ASSERT_EQ(os.OpenLock("Huemark.lck", &first), 0);
  ASSERT_EQ(os.OpenLock("Huemark.lck", &second), 0) << "opened again while open";
  bool taken = false;
  ASSERT_EQ(os.TryLock(first, &taken), 0);
  EXPECT_TRUE(taken);
  ASSERT_EQ(os.TryLock(second, &taken), 0);
  EXPECT_FALSE(taken) << "a second run went on while the first held the lock";
  // Nobody removes or renames the lock file while a run has it open: it is
  // open without delete sharing.
  EXPECT_FALSE(DeleteFileA("Huemark.lck"));
  EXPECT_FALSE(MoveFileExA("Huemark.lck", "moved.lck", 0));
  EXPECT_FALSE(testing_support::Exists("moved.lck"));
  ASSERT_EQ(os.UnlockAndClose(first), 0);
  ASSERT_EQ(os.TryLock(second, &taken), 0);
  EXPECT_TRUE(taken) << "the lock stayed after Unlock";

  // A holder that ends without unlocking (its handle closed by the system,
  // as when the process is killed) gives the lock up.
  HANDLE native =
      CreateFileA("Huemark.lck", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(native, INVALID_HANDLE_VALUE);
  OVERLAPPED first_byte = {};
  EXPECT_FALSE(LockFileEx(native, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                          &first_byte));
  ASSERT_EQ(os.UnlockAndClose(second), 0);
  first_byte = {};
  ASSERT_TRUE(LockFileEx(native, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                         &first_byte));
  CloseHandle(native);
  int third = -1;
  ASSERT_EQ(os.OpenLock("Huemark.lck", &third), 0);
  ASSERT_EQ(os.TryLock(third, &taken), 0);
  EXPECT_TRUE(taken) << "the lock of a holder that went was never given up";
  EXPECT_EQ(os.UnlockAndClose(third), 0);
  EXPECT_EQ(os.UnlockAndClose(third), kFileNotOpen);
}

TEST_F(Win32SystemTest, AnotherDirectoryHasALockOfItsOwn) {
  testing_support::MakeDir(dir_ / "a");
  testing_support::MakeDir(dir_ / "b");
  int a = -1, b = -1;
  bool taken = false;
  {
    testing_support::ScopedChdir in(dir_ / "a");
    ASSERT_EQ(os.OpenLock("Huemark.lck", &a), 0);
    ASSERT_EQ(os.TryLock(a, &taken), 0);
    ASSERT_TRUE(taken);
  }
  {
    testing_support::ScopedChdir in(dir_ / "b");
    ASSERT_EQ(os.OpenLock("Huemark.lck", &b), 0);
    ASSERT_EQ(os.TryLock(b, &taken), 0);
    EXPECT_TRUE(taken);
  }
  os.UnlockAndClose(a);
  os.UnlockAndClose(b);
}

TEST_F(Win32SystemTest, TheLockIsNeverADirectoryOrALink) {
  testing_support::ScopedChdir in(dir_.path());
  testing_support::MakeDir(dir_ / "Huemark.lck");
  int lock = -1;
  EXPECT_EQ(os.OpenLock("Huemark.lck", &lock), kAccessDenied);
  RemoveDirectoryA("Huemark.lck");
  // A second name for the lock file (a hard link) could be another's.
  WriteFile(dir_ / "elsewhere", "");
  ASSERT_TRUE(CreateHardLinkA("Huemark.lck", "elsewhere", nullptr));
  EXPECT_EQ(os.OpenLock("Huemark.lck", &lock), kAccessDenied);
}

TEST_F(Win32SystemTest, SleepWaitsAbout) {
  uint64_t before = os.ClockNanoseconds();
  os.Sleep(30);
  EXPECT_GE(os.ClockNanoseconds() - before, 25'000'000u);
}

TEST_F(Win32SystemTest, CreateNewRefusesANameThatExistsInAnyForm) {
  std::string path = dir_ / "Tempmsg.$$$";
  int handle = -1;
  ASSERT_EQ(os.Open(path, OpenMode::kCreateNew, &handle), 0);
  ASSERT_EQ(os.Write(handle, "mine", 4), 0);
  ASSERT_EQ(os.Close(handle), 0);
  EXPECT_EQ(ReadFile(path), "mine");

  struct Case {
    const char* what;
    std::string name;
  } cases[] = {
      {"a file", path},
      {"the file in other letters", dir_ / "TEMPMSG.$$$"},
      {"a read-only file", dir_ / "ro.txt"},
      {"a directory", dir_ / "sub"},
      {"a hard link", dir_ / "hard.txt"},
  };
  WriteFile(dir_ / "ro.txt", "ro", 0444);
  testing_support::MakeDir(dir_ / "sub");
  ASSERT_TRUE(CreateHardLinkA((dir_ / "hard.txt").c_str(), path.c_str(), nullptr));
  for (const Case& c : cases) {
    EXPECT_EQ(os.Open(c.name, OpenMode::kCreateNew, &handle), kAccessDenied) << c.what;
  }
  EXPECT_EQ(ReadFile(path), "mine");
  EXPECT_EQ(ReadFile(dir_ / "ro.txt"), "ro");
  EXPECT_EQ(os.Open(dir_ / "no-dir/x", OpenMode::kCreateNew, &handle), kPathNotFound);
}

// Symbolic links need a privilege on Windows; Wine 8 reports success
// without making one. Where no link is made there is nothing to test.
TEST_F(Win32SystemTest, CreateNewNeverGoesThroughALink) {
  std::string other = dir_ / "other.txt";
  WriteFile(other, "other's");
  std::string link = dir_ / "Tempmsg.$$$", dangling = dir_ / "dangling";
  if (!CreateSymbolicLinkA(link.c_str(), other.c_str(), 0) ||
      GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "this system makes no symbolic links";
  ASSERT_TRUE(CreateSymbolicLinkA(dangling.c_str(), (dir_ / "nothing").c_str(), 0));
  int handle = -1;
  EXPECT_EQ(os.Open(link, OpenMode::kCreateNew, &handle), kAccessDenied);
  EXPECT_EQ(os.Open(dangling, OpenMode::kCreateNew, &handle), kAccessDenied);
  EXPECT_EQ(ReadFile(other), "other's");
  EXPECT_FALSE(testing_support::Exists(dir_ / "nothing"));

  // Erasing takes the link away, never the file it names; the read-only
  // test looks at that file.
  EXPECT_EQ(os.CheckErasable(dangling), 0);
  EXPECT_EQ(os.EraseIfPresent(dangling), 0);
  EXPECT_FALSE(testing_support::Exists(dangling));
  ASSERT_TRUE(SetFileAttributesA(other.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(os.CheckErasable(link), kAccessDenied) << "a link to a read-only file";
  ASSERT_TRUE(SetFileAttributesA(other.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(os.Erase(link), 0);
  EXPECT_FALSE(testing_support::Exists(link));
  EXPECT_EQ(ReadFile(other), "other's");

  // A link to the message is the message.
  ASSERT_TRUE(CreateSymbolicLinkA(link.c_str(), other.c_str(), 0));
  ASSERT_EQ(os.Open(other, OpenMode::kRead, &handle), 0);
  EXPECT_TRUE(os.IsSameFile(handle, link));
  os.Close(handle);
}

// The access control list of `path`: its entries' SIDs and whether it is
// protected from the directory's inherited entries.
struct AccessList {
  bool protected_list = false;
  std::vector<std::string> allowed;  // the SIDs given access, as strings
  int entries = 0;
};
AccessList AccessListIn(PSECURITY_DESCRIPTOR descriptor, PACL dacl) {
  AccessList list;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  list.protected_list = (control & SE_DACL_PROTECTED) != 0;
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    ++list.entries;
    auto* header = static_cast<ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    char* text = nullptr;
    if (ConvertSidToStringSidA(&allowed->SidStart, &text)) {
      list.allowed.push_back(text);
      LocalFree(text);
    }
    if (allowed->Mask != FILE_ALL_ACCESS) list.allowed.push_back("(not full access)");
  }
  return list;
}
AccessList AccessListOf(const std::string& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return {};
  AccessList list = AccessListIn(descriptor, dacl);
  LocalFree(descriptor);
  return list;
}

std::string CurrentUser() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  char buffer[256];
  DWORD size = sizeof buffer;
  std::string user;
  char* text = nullptr;
  if (GetTokenInformation(token, TokenUser, buffer, size, &size) &&
      ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
    user = text;
    LocalFree(text);
  }
  CloseHandle(token);
  return user;
}

// The creator, the local Administrators and SYSTEM (once, when the
// creator is SYSTEM), each with full access.
std::vector<std::string> WantedAccess(const std::string& user) {
  std::vector<std::string> wanted = {user, "S-1-5-32-544", "S-1-5-18"};
  if (user == "S-1-5-18") wanted.pop_back();
  return wanted;
}

TEST_F(Win32SystemTest, TheAccessOfNewFilesIsTheCreatorsAndTheAdministrators) {
  // The descriptor itself, as every file system that keeps access lists
  // gets it.
  SECURITY_ATTRIBUTES* access = OwnerOnlyAccess();
  ASSERT_NE(access, nullptr);
  EXPECT_FALSE(access->bInheritHandle);
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(access->lpSecurityDescriptor, &present, &dacl, &defaulted));
  ASSERT_TRUE(present && dacl != nullptr);
  AccessList list = AccessListIn(access->lpSecurityDescriptor, dacl);
  std::string user = CurrentUser();
  ASSERT_FALSE(user.empty());
  EXPECT_TRUE(list.protected_list);
  EXPECT_EQ(list.entries, static_cast<int>(WantedAccess(user).size()));
  EXPECT_EQ(list.allowed, WantedAccess(user));
}

TEST_F(Win32SystemTest, NewFilesAndTheLockAreTheirCreatorsAndTheAdministrators) {
  testing_support::ScopedChdir in(dir_.path());
  int temp = -1, unique = -1, lock = -1;
  std::string unique_path;
  ASSERT_EQ(os.Open("Tempmsg.$$$", OpenMode::kCreateNew, &temp), 0);
  ASSERT_EQ(os.CreateUnique(".Tempmsg.", &unique_path, &unique), 0);
  ASSERT_EQ(os.OpenLock("Huemark.lck", &lock), 0);
  std::string user = CurrentUser();
  ASSERT_FALSE(user.empty());
  // A file system without access lists (FAT; Wine where it cannot keep them
  // in extended attributes) makes up a list of its own for every file.
  PSECURITY_DESCRIPTOR probe_descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
      ("D:P(A;;FA;;;" + user + ")").c_str(), SDDL_REVISION_1, &probe_descriptor, nullptr));
  SECURITY_ATTRIBUTES probe_attributes = {sizeof probe_attributes, probe_descriptor, FALSE};
  HANDLE probe = CreateFileA("probe", GENERIC_WRITE, 0, &probe_attributes, CREATE_NEW, 0, nullptr);
  LocalFree(probe_descriptor);
  ASSERT_NE(probe, INVALID_HANDLE_VALUE);
  CloseHandle(probe);
  bool kept = AccessListOf("probe").protected_list;
  if (!kept) {
    os.Close(temp);
    os.Close(unique);
    os.UnlockAndClose(lock);
    GTEST_SKIP() << "this file system keeps no access lists of files";
  }
  // Nobody else, and nothing inherited from the directory.
  std::vector<std::string> wanted = WantedAccess(user);
  for (const std::string& path :
       {std::string("Tempmsg.$$$"), unique_path, std::string("Huemark.lck")}) {
    AccessList list = AccessListOf(path);
    EXPECT_TRUE(list.protected_list) << path;
    EXPECT_EQ(list.entries, static_cast<int>(wanted.size())) << path;
    EXPECT_EQ(list.allowed, wanted) << path;
  }
  os.Close(temp);
  os.Close(unique);
  os.UnlockAndClose(lock);
}

TEST_F(Win32SystemTest, AFileAnotherProgramHoldsOpenIsErasedAndItsNameMadeAnew) {
  // A scanner holds the file open, sharing it for deletion. Where the
  // system deletes with POSIX semantics the name is free at once;
  // elsewhere (Wine; Windows before 10 1709; FAT) it stays until the
  // scanner lets go, and the erase waits a little for that before it gives
  // up. Either way the erase succeeds, the scanner reads on, and once it has
  // let go the name can be made anew.
  std::string path = dir_ / "Tempmsg.$$$";
  WriteFile(path, "stale");
  HANDLE scanner = CreateFileA(path.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
  EXPECT_EQ(os.EraseIfPresent(path), 0);
  char bytes[8];
  DWORD n = 0;
  EXPECT_TRUE(::ReadFile(scanner, bytes, sizeof bytes, &n, nullptr));
  EXPECT_EQ(std::string(bytes, n), "stale");
  CloseHandle(scanner);
  EXPECT_FALSE(testing_support::Exists(path));
  int handle = -1;
  ASSERT_EQ(os.Open(path, OpenMode::kCreateNew, &handle), 0);
  os.Close(handle);

  // A holder that shares no deletion keeps the file: access denied.
  WriteFile(path, "held");
  HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_EQ(os.EraseIfPresent(path), kAccessDenied);
  CloseHandle(holder);
  EXPECT_EQ(ReadFile(path), "held");
}

TEST_F(Win32SystemTest, EraseIfPresentIsNoFailureForAMissingName) {
  EXPECT_EQ(os.EraseIfPresent(dir_ / "missing"), 0);
  EXPECT_EQ(os.EraseIfPresent(dir_ / "no-dir/missing"), kPathNotFound);
  WriteFile(dir_ / "there", "x");
  EXPECT_EQ(os.EraseIfPresent(dir_ / "there"), 0);
  EXPECT_FALSE(testing_support::Exists(dir_ / "there"));
  WriteFile(dir_ / "ro", "x", 0444);
  EXPECT_EQ(os.EraseIfPresent(dir_ / "ro"), kAccessDenied);
  EXPECT_EQ(ReadFile(dir_ / "ro"), "x");
  testing_support::MakeDir(dir_ / "sub");
  EXPECT_EQ(os.EraseIfPresent(dir_ / "sub"), kAccessDenied);
}

TEST_F(Win32SystemTest, OnlyADiskFileIsRegular) {
  WriteFile(dir_ / "input.msg", "x");
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {dir_ / "input.msg", 0},
      {"NUL", kAccessDenied},
      {dir_ / "NUL", kAccessDenied},
      {"CONIN$", kAccessDenied},
  };
  for (const Case& c : cases) {
    int handle = -1;
    int opened = os.Open(c.path, OpenMode::kRead, &handle);
    if (opened != 0) {
      EXPECT_NE(c.code, 0) << c.path << " did not open: " << opened;
      continue;
    }
    EXPECT_EQ(os.CheckRegular(handle), c.code) << c.path;
    os.Close(handle);
  }
  EXPECT_EQ(os.CheckRegular(99), kFileNotOpen);
}

TEST_F(Win32SystemTest, IsSameFileKnowsAFileByAnyOfItsNames) {
  std::string path = dir_ / "input.msg";
  WriteFile(path, "x");
  WriteFile(dir_ / "other.msg", "x");
  testing_support::MakeDir(dir_ / "sub");
  ASSERT_TRUE(CreateHardLinkA((dir_ / "hard.msg").c_str(), path.c_str(), nullptr));
  int handle = -1;
  ASSERT_EQ(os.Open(path, OpenMode::kRead, &handle), 0);
  EXPECT_TRUE(os.IsSameFile(handle, path));
  EXPECT_TRUE(os.IsSameFile(handle, dir_ / "INPUT.MSG"));
  EXPECT_TRUE(os.IsSameFile(handle, dir_ / "sub\\..\\input.msg"));
  EXPECT_TRUE(os.IsSameFile(handle, dir_ / "hard.msg"));
  EXPECT_FALSE(os.IsSameFile(handle, dir_ / "other.msg"));
  EXPECT_FALSE(os.IsSameFile(handle, dir_ / "missing"));
  EXPECT_FALSE(os.IsSameFile(handle, dir_ / "sub"));
  os.Close(handle);
  EXPECT_FALSE(os.IsSameFile(handle, path)) << "a closed handle";
}

TEST_F(Win32SystemTest, CopyAccessGivesTheMessagesAttributesAndAccessList) {
  std::string message = dir_ / "input.msg", temp = dir_ / "Tempmsg.$$$";
  WriteFile(message, "old");
  ASSERT_TRUE(SetFileAttributesA(message.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  int from = -1, to = -1;
  ASSERT_EQ(os.Open(message, OpenMode::kRead, &from), 0);
  ASSERT_EQ(os.Open(temp, OpenMode::kCreateNew, &to), 0);
  EXPECT_FALSE(Attributes(temp) & FILE_ATTRIBUTE_HIDDEN);
  ASSERT_EQ(os.Write(to, "new", 3), 0);
  ASSERT_EQ(os.CopyAccess(from, to), 0);
  EXPECT_TRUE(Attributes(temp) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(Attributes(temp) & FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_FALSE(Attributes(temp) & FILE_ATTRIBUTE_READONLY);
  ASSERT_EQ(os.Close(to), 0);
  // The replacement then takes the message's place with them, once the
  // message is closed: an open file is never replaced.
  ASSERT_EQ(os.Close(from), 0);
  ASSERT_EQ(os.Rename(temp, message), 0);
  EXPECT_EQ(ReadFile(message), "new");
  EXPECT_TRUE(Attributes(message) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(testing_support::Exists(temp));
  EXPECT_EQ(os.CopyAccess(from, to), kFileNotOpen);
}

}  // namespace
}  // namespace dos
