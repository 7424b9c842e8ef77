// The replacement of the message on Windows, run whole in a child with the
// file system's moves of the open file failing in each way they can: the
// run ends with the move's code and the message is the caller's own. The
// text waits in Tempmsg.$$$ when the move beside the message failed, or
// when the copy made beside a message on another device could not be moved
// (the copy is then gone); it waits beside the message, under its staging
// name, when the last move over the message failed.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <utility>

#include "dos/command_line.h"
#include "dos/failure_code.h"
#include "dos/file_calls-win32.h"
#include "dos/io_failure.h"
#include "run/run_program.h"
#include "support/child_run.h"
#include "support/temp_dir.h"

namespace run {
namespace {

using testing_support::FilesIn;
using testing_support::TempDir;

const std::string kMessage = "Hi |14you\r\n";

// The moves of one run by handle: the first as `first` says, the rest fail
// with `error`. Anything else set by handle is the system's.
enum class First { kFails, kDone, kOnAnotherDevice };
First first = First::kFails;
DWORD error = 0;
int moves = 0;
BOOL WINAPI StandInSet(HANDLE file, FILE_INFO_BY_HANDLE_CLASS what, LPVOID info, DWORD size) {
  if (what != FileRenameInfo) return SetFileInformationByHandle(file, what, info, size);
  ++moves;
  if (moves == 1 && first == First::kDone)
    return SetFileInformationByHandle(file, what, info, size);
  SetLastError(moves == 1 && first == First::kOnAnotherDevice ? ERROR_NOT_SAME_DEVICE : error);
  return FALSE;
}

// The staging name in a listing of the board, and its bytes; empty when
// there is none.
std::pair<std::string, std::string> StagingIn(const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files)
    if (name.size() == 9 && name.starts_with(".$$")) return {name, bytes};
  return {};
}

void MakeBoard(const TempDir& board) {
  for (const auto& [name, bytes] : FilesIn(board.path())) DeleteFileA((board / name).c_str());
  board.Write("input.msg", kMessage);
  board.Write("settings.txt", "0\r\n5\r\n.\r\n");
  board.Write("Taglines.Txt", "Only tagline\r\n");
}

testing_support::Outcome RunIn(const TempDir& board, bool stand_in) {
  return testing_support::RunCodeInChild([&] {
    SetCurrentDirectoryA(board.path().c_str());
    if (stand_in) dos::SetRenameByHandle(StandInSet);
    dos::SetCommandTail("input.msg settings.txt");
    RunProgram();
  });
}

TEST(ReplaceMessageOnWindows, AFailedMoveKeepsTheMessageAndTheTextWaitsInTheTemporaryFile) {
  TempDir board;
  MakeBoard(board);
  // The text a run that succeeds puts in the message's place. (No ASSERT
  // before a child's call: the child, which skips the earlier calls, would
  // stop there.)
  testing_support::Outcome done = RunIn(board, false);
  EXPECT_TRUE(done.exited && done.status == 0) << testing_support::Describe(done);
  const std::string replaced = FilesIn(board.path())["input.msg"];
  EXPECT_NE(replaced, kMessage);

  const DWORD errors[] = {
      ERROR_ACCESS_DENIED,    ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_FILE_NOT_FOUND,
      ERROR_PATH_NOT_FOUND,   ERROR_DISK_FULL,         ERROR_WRITE_PROTECT,  ERROR_NOT_READY,
      ERROR_GEN_FAILURE,      ERROR_NETNAME_DELETED,   ERROR_BAD_NETPATH,    ERROR_DELETE_PENDING,
      ERROR_USER_MAPPED_FILE, ERROR_NOT_SAME_DEVICE,
  };
  const char* const kWhich[] = {
      "the move beside the message: ", "the last move: ", "the copy's move: "};
  for (First f : {First::kFails, First::kDone, First::kOnAnotherDevice}) {
    for (DWORD e : errors) {
      first = f;
      error = e;
      moves = 0;
      // Another device at the first move takes the copy's way.
      if (f == First::kFails && e == ERROR_NOT_SAME_DEVICE) continue;
      MakeBoard(board);
      testing_support::Outcome r = RunIn(board, true);
      int code = dos::FailureCodeFromError(static_cast<int>(e), "input.msg");
      std::string what = kWhich[static_cast<int>(f)] + std::to_string(e);
      EXPECT_TRUE(r.exited && r.status == code) << what << ": " << testing_support::Describe(r);
      EXPECT_NE(code, 0) << what;
      std::string line = dos::FailureLine(code) + "\r\n";
      EXPECT_TRUE(r.out.size() >= line.size() && r.out.ends_with(line)) << what;
      std::map<std::string, std::string> files = FilesIn(board.path());
      std::map<std::string, std::string> want = {
          {"Huemark.lck", ""},
          {"Taglines.Txt", "Only tagline\r\n"},
          {"input.msg", kMessage},
          {"settings.txt", "0\r\n5\r\n.\r\n"},
      };
      if (f == First::kDone) {
        const auto [name, bytes] = StagingIn(files);
        EXPECT_EQ(bytes, replaced) << what << ": the text does not wait beside the message";
        if (!name.empty()) want[name] = replaced;
      } else {
        want["Tempmsg.$$$"] = replaced;
      }
      EXPECT_EQ(files, want) << what;
    }
  }
}

}  // namespace
}  // namespace run
