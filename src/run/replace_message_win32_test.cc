// The replacement of the message on Windows, run whole in a child with the
// file system's move failing in each way it can: the run ends with the
// move's code, the message is the caller's own and the text waits in
// Tempmsg.$$$, whether the move was the temporary file's own or, on another
// device, that of the copy beside the message, which is then gone.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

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

// The moves of one run: those before `failing_from` say the files are on
// two devices, the rest fail with `error`.
DWORD error = 0;
int failing_from = 1;
int moves = 0;
BOOL WINAPI StandInMove(LPCSTR, LPCSTR, DWORD) {
  ++moves;
  SetLastError(moves < failing_from ? ERROR_NOT_SAME_DEVICE : error);
  return FALSE;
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
    if (stand_in) dos::SetMoveFile(StandInMove);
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
  for (int staged = 0; staged < 2; ++staged) {
    for (DWORD e : errors) {
      // The first move says "another device" when the copy beside the
      // message is to be made; 17 twice is a failure of the copy's move.
      error = e;
      failing_from = staged ? 2 : 1;
      moves = 0;
      if (!staged && e == ERROR_NOT_SAME_DEVICE) continue;
      MakeBoard(board);
      testing_support::Outcome r = RunIn(board, true);
      int code = dos::FailureCodeFromError(static_cast<int>(e), "input.msg");
      std::string what = (staged ? "the copy's move: " : "the move: ") + std::to_string(e);
      EXPECT_TRUE(r.exited && r.status == code) << what << ": " << testing_support::Describe(r);
      EXPECT_NE(code, 0) << what;
      std::string line = dos::FailureLine(code) + "\r\n";
      EXPECT_TRUE(r.out.size() >= line.size() && r.out.ends_with(line)) << what;
      EXPECT_EQ(FilesIn(board.path()), (std::map<std::string, std::string>{
                                           {"Huemark.lck", ""},
                                           {"Taglines.Txt", "Only tagline\r\n"},
                                           {"Tempmsg.$$$", replaced},
                                           {"input.msg", kMessage},
                                           {"settings.txt", "0\r\n5\r\n.\r\n"},
                                       }))
          << what;
    }
  }
}

}  // namespace
}  // namespace run
