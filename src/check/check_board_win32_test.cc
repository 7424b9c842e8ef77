// huemark-check on a Windows board: its command line read as huemark reads
// its own, from the process's command line in the OEM code page, not from
// the C runtime's arguments in the ANSI one.
#include <windows.h>

#include "dos/oem_text-win32.h"
#include "support/board.h"
#include "support/built_program.h"

namespace check {
namespace {

using e2e::Describe;
using e2e::Invocation;
using e2e::Outcome;

std::string CheckBinary() {
  return testing_support::BuiltProgram("huemark-check");
}

// A file named by the board's bytes, in the OEM code page, written through
// the system's UTF-16 calls whatever code page the test itself uses.
void WriteOem(const std::string& path, const std::string& bytes) {
  HANDLE file = CreateFileW(dos::WideFromOem(path).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << "error " << GetLastError();
  DWORD n = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(file);
}

class CheckWindowsBoardTest : public e2e::BoardTest {};

TEST_F(CheckWindowsBoardTest, NamesOnTheCommandLineAreTheBoardsOemBytes) {
  // In code page 437 0xE4 is sigma, which the ANSI code page 1252 lacks:
  // read through the C runtime's arguments it would come out as some other
  // letter and name another file (a look-alike with LF line ends here).
  if (GetOEMCP() != 437) GTEST_SKIP() << "the OEM code page is " << GetOEMCP() << ", not 437";
  const std::string settings = Path("\xE4set.txt");
  WriteOem(settings, "0\r\n5\r\n.\r\n");
  Write("Sset.txt", "0\n5\n.\n");
  Write("input.msg", "Hi\r\n");
  Invocation in;
  in.cwd = dir_.path();
  in.args = {settings, "input.msg"};
  Outcome r = testing_support::RunBinary(CheckBinary(), in);
  std::remove(Path("Sset.txt").c_str());
  DeleteFileW(dos::WideFromOem(settings).c_str());
  ASSERT_TRUE(r.exited) << Describe(r);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\nNo problems found: runs on this board would succeed.\n"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace check
