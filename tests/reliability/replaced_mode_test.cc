// The replaced message is a new file either way it is put in place: renamed
// from the temporary file, or copied beside a message on another
// filesystem. Both must come out with the permissions a new file of the
// program gets, so whoever could read one can read the other.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "board.h"
#include "support/child_run.h"

namespace reliability {
namespace {

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Replaces `message` with the program run in `work`; returns its mode then.
mode_t ModeAfterRun(const TempDir& work, const std::string& message) {
  testing_support::WriteFile(work / "settings.txt", "7\r\n3\r\n.\r\n");
  testing_support::WriteFile(work / "Taglines.Txt", "T\r\n");
  testing_support::WriteFile(message, "hello", 0640);
  Invocation in;
  in.cwd = work.path();
  in.args = {message, "settings.txt"};
  Outcome r = testing_support::RunBinary(HUEMARK_BINARY, in);
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  return ModeOf(message);
}

TEST(ReplacedMode, AcrossFilesystemsTheMessageGetsTheModeOfANewFileAsInPlace) {
  TempDir work("/tmp");
  TempDir other("/dev/shm");
  if (SameFilesystem(work.path(), other.path()))
    GTEST_SKIP() << "needs /tmp and /dev/shm on different filesystems";
  for (mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
    mode_t old = umask(mask);  // the program inherits it
    mode_t in_place = ModeAfterRun(work, work / "input.msg");
    mode_t across = ModeAfterRun(work, other / "input.msg");
    umask(old);
    EXPECT_EQ(in_place, 0666 & ~mask) << "umask " << std::oct << mask;
    EXPECT_EQ(across, 0666 & ~mask) << "umask " << std::oct << mask;
  }
}

}  // namespace
}  // namespace reliability
