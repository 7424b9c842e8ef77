// The replaced message is a new file either way it is put in place: renamed
// from the temporary file, or copied beside a message on another
// filesystem. Both must come out with the message's own permissions, and
// its owner and group where the running user may give them, so that
// whoever could read the message can read its replacement, and nobody else.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "fault_system.h"
#include "support/child_run.h"

namespace reliability {
namespace {

// An account of someone else's, for a message that is not the runner's.
constexpr uid_t kOtherUser = 65534;

struct Access {
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  bool operator==(const Access&) const = default;
};

void PrintTo(const Access& a, std::ostream* os) {
  *os << "mode " << std::oct << a.mode << std::dec << " owner " << a.owner << " group " << a.group;
}

Access AccessOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return {};
  return {static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
}

// Replaces `message`, made with `mode` (and, for the superuser, given to
// another account), with the program run in `work`: the built program, or
// its run in a child with `system` in place of the operating system.
// Returns the message's access before and after.
std::pair<Access, Access> AccessAroundRun(const TempDir& work, const std::string& message,
                                          mode_t mode, dos::System* system) {
  testing_support::WriteFile(work / "settings.txt", "7\r\n3\r\n.\r\n");
  testing_support::WriteFile(work / "Taglines.Txt", "T\r\n");
  testing_support::WriteFile(message, "hello", mode);
  if (geteuid() == 0) {
    EXPECT_EQ(chown(message.c_str(), kOtherUser, kOtherUser), 0);
  }
  Access before = AccessOf(message);
  Invocation in;
  in.cwd = work.path();
  in.args = {message, "settings.txt"};
  Outcome r = system ? testing_support::RunHuemarkInChild(in, system)
                     : testing_support::RunBinary(HUEMARK_BINARY, in);
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(testing_support::ReadFile(message),
            ColourisedWithTagline("hello", "\0037", "\0033", "T"));
  return {before, AccessOf(message)};
}

void ExpectAccessKept(const std::string& where, const TempDir& work, const std::string& message,
                      dos::System* system = nullptr) {
  for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}, mode_t{0664}, mode_t{0755}}) {
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
      mode_t old = umask(mask);  // the program inherits it; it must not matter
      auto [before, after] = AccessAroundRun(work, message, mode, system);
      umask(old);
      EXPECT_EQ(after, before) << where << ", mode " << std::oct << mode << ", umask " << mask;
      if (geteuid() == 0) {
        EXPECT_EQ(after.owner, kOtherUser) << where;
      }
    }
  }
}

TEST(ReplacedMode, InPlaceTheMessageKeepsItsPermissionsAndOwner) {
  TempDir work;
  ExpectAccessKept("in place", work, work / "input.msg");
}

TEST(ReplacedMode, AcrossFilesystemsTheMessageKeepsItsPermissionsAndOwner) {
  TempDir work("/tmp");
  TempDir other("/dev/shm");
  if (SameFilesystem(work.path(), other.path()))
    GTEST_SKIP() << "needs /tmp and /dev/shm on different filesystems";
  ExpectAccessKept("across filesystems", work, other / "input.msg");
}

TEST(ReplacedMode, ThroughTheCopyBesideTheMessageItKeepsItsPermissionsAndOwner) {
  // The temporary file's rename refused as across filesystems: the copy
  // beside the message is what takes its place, wherever the test runs.
  TempDir work;
  AnotherFilesystem across(kTempName);
  ExpectAccessKept("through the copy beside it", work, work / "input.msg", &across);
}

}  // namespace
}  // namespace reliability
