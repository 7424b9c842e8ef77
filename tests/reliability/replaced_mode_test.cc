// The replaced message is a new file either way it is put in place: renamed
// from the temporary file, or copied beside a message on another
// filesystem. Both must come out with the message's own permissions, its
// access list (or none), and its owner and group where the running user may
// give them, so that whoever could read the message can read its
// replacement, and nobody else; a group that cannot be given back gets no
// more than others had.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "fault_system.h"
#include "run_results.h"
#include "stopped_run.h"
#include "support/access_list.h"
#include "support/built_program.h"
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

// Whose message is replaced: the running user's, or another account's
// (which only the superuser can give a file to).
enum class Owner { kMine, kOthers };

// Replaces `message`, made with `mode` and given to `owner`, with the
// program run in `work`: the built program, or its run in a child with
// `system` in place of the operating system. Returns the message's access
// before and after.
std::pair<Access, Access> AccessAroundRun(const TempDir& work, const std::string& message,
                                          mode_t mode, Owner owner, dos::System* system) {
  testing_support::WriteFile(work / "settings.txt", "7\r\n3\r\n.\r\n");
  testing_support::WriteFile(work / "Taglines.Txt", "T\r\n");
  testing_support::WriteFile(message, "hello", mode);
  if (owner == Owner::kOthers) {
    EXPECT_EQ(chown(message.c_str(), kOtherUser, kOtherUser), 0);
  }
  Access before = AccessOf(message);
  Invocation in;
  in.cwd = work.path();
  in.args = {message, "settings.txt"};
  Outcome r = system ? testing_support::RunHuemarkInChild(in, system)
                     : testing_support::RunBinary(testing_support::BuiltProgram("huemark"), in);
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(testing_support::ReadFile(message),
            ColourisedWithTagline("hello", "\0037", "\0033", "T"));
  return {before, AccessOf(message)};
}

void ExpectAccessKept(const std::string& where, const TempDir& work, const std::string& message,
                      Owner owner, dos::System* system = nullptr) {
  for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0604}, mode_t{0664}, mode_t{0755}}) {
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
      mode_t old = umask(mask);  // the program inherits it; it must not matter
      auto [before, after] = AccessAroundRun(work, message, mode, owner, system);
      umask(old);
      EXPECT_EQ(after, before) << where << ", mode " << std::oct << mode << ", umask " << mask;
      EXPECT_EQ(after.owner, owner == Owner::kOthers ? kOtherUser : geteuid()) << where;
    }
  }
}

// Each case for the running user's own message, then for another
// account's.
class ReplacedModeTest : public ::testing::TestWithParam<Owner> {
 protected:
  void SetUp() override {
    if (GetParam() == Owner::kOthers && geteuid() != 0)
      GTEST_SKIP() << "needs root, to give the message to another account";
  }
};

TEST_P(ReplacedModeTest, InPlaceTheMessageKeepsItsPermissionsAndOwner) {
  TempDir work;
  ExpectAccessKept("in place", work, work / "input.msg", GetParam());
}

TEST_P(ReplacedModeTest, AcrossFilesystemsTheMessageKeepsItsPermissionsAndOwner) {
  TempDir work("/tmp");
  TempDir other("/dev/shm");
  if (SameFilesystem(work.path(), other.path()))
    GTEST_SKIP() << "needs /tmp and /dev/shm on different filesystems";
  ExpectAccessKept("across filesystems", work, other / "input.msg", GetParam());
}

TEST_P(ReplacedModeTest, ThroughTheCopyBesideTheMessageItKeepsItsPermissionsAndOwner) {
  // The temporary file's rename refused as across filesystems: the copy
  // beside the message is what takes its place, wherever the test runs.
  TempDir work;
  AnotherFilesystem across(kTempName);
  ExpectAccessKept("through the copy beside it", work, work / "input.msg", GetParam(), &across);
}

INSTANTIATE_TEST_SUITE_P(Owner, ReplacedModeTest, ::testing::Values(Owner::kMine, Owner::kOthers),
                         [](const auto& info) {
                           return std::string(info.param == Owner::kMine ? "Mine" : "Others");
                         });

using testing_support::AccessListBytes;
using testing_support::AccessListText;
using testing_support::NoAccessListsIn;
using testing_support::SetAccessList;

// The board's files in `work`; the message at `message` with `mode` and,
// unless `list` is empty, that access list (setfacl -m), else none at all.
void PutBoardAndMessage(const TempDir& work, const std::string& message, mode_t mode,
                        const std::string& list) {
  testing_support::WriteFile(work / "settings.txt", "7\r\n3\r\n.\r\n");
  testing_support::WriteFile(work / "Taglines.Txt", "T\r\n");
  testing_support::WriteFile(message, "hello", mode);
  ASSERT_TRUE(SetAccessList({"-b"}, message));  // whatever its directory gave it
  if (!list.empty()) {
    ASSERT_TRUE(SetAccessList({"-m", list}, message));
  }
  ASSERT_EQ(AccessListBytes(message).empty(), list.empty());
}

TEST(ReplacedMode, NoDefaultAccessListReachesTheMessageAndItsOwnListIsKeptExactly) {
  TempDir top("/tmp");
  TempDir shm("/dev/shm");
  if (std::string why = NoAccessListsIn(top.path()); !why.empty()) GTEST_SKIP() << why;
  // Without access lists on /dev/shm, only the message beside the board.
  std::string shm_lacks = NoAccessListsIn(shm.path());
  if (!shm_lacks.empty()) std::printf("only in %s: %s\n", top.path().c_str(), shm_lacks.c_str());
  // The working directory and the message's own directory both hand an
  // account and the owning group full rights to every new file.
  TempDir work(top.path());
  const std::string kDefault = "u:65533:rwx,g::rwx,m::rwx,o::rx";
  ASSERT_TRUE(SetAccessList({"-d", "-m", kDefault}, work.path()));
  std::string beside = top / "messages";
  std::string elsewhere = shm / "messages";
  std::vector<std::string> dirs = {beside};
  if (shm_lacks.empty()) dirs.push_back(elsewhere);
  for (const std::string& dir : dirs) {
    testing_support::MakeDir(dir);
    ASSERT_TRUE(SetAccessList({"-d", "-m", kDefault}, dir));
  }
  bool across = !SameFilesystem(work.path(), elsewhere);
  struct Case {
    const char* what;
    mode_t mode;
    std::string list;
  } cases[] = {
      {"no list, private", 0600, ""},
      {"no list, readable by the group", 0640, ""},
      {"a named user; the owning group reads, the mask would let it write", 0640,
       "u:65534:rw,g::r,m::rw"},
      {"a named group and nothing for the owning group", 0604, "g:65534:r,g::-"},
  };
  // Besides the two directories, the copy beside the message in the first
  // of them, the rename of the temporary file refused as across
  // filesystems, so that the copy meets its directory's default list
  // wherever the test runs.
  AnotherFilesystem copied(kTempName);
  struct Route {
    std::string dir;
    dos::System* system;  // null: the built program as it is
    std::string where;
  };
  std::vector<Route> routes = {{beside, nullptr, "in another directory"},
                               {beside, &copied, "through the copy beside it"}};
  if (shm_lacks.empty())
    routes.push_back({elsewhere, nullptr, across ? "on another filesystem" : "in /dev/shm"});
  for (const Route& route : routes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + route.where);
      std::string message = route.dir + "/input.msg";
      PutBoardAndMessage(work, message, c.mode, c.list);
      Access before = AccessOf(message);
      std::string list = AccessListBytes(message);
      std::string text = AccessListText(message);
      Invocation in;
      in.cwd = work.path();
      in.args = {message, "settings.txt"};
      Outcome r = route.system
                      ? testing_support::RunHuemarkInChild(in, route.system)
                      : testing_support::RunBinary(testing_support::BuiltProgram("huemark"), in);
      EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
      EXPECT_EQ(testing_support::ReadFile(message),
                ColourisedWithTagline("hello", "\0037", "\0033", "T"));
      EXPECT_EQ(AccessOf(message), before);
      EXPECT_EQ(AccessListBytes(message), list);
      EXPECT_EQ(AccessListText(message), text);
    }
  }
}

const char* const kSetpriv = "/usr/bin/setpriv";
constexpr uid_t kBoardUser = 65534;
constexpr gid_t kBoardGroup = 65534;
constexpr gid_t kForeignGroup = 65533;  // the board user is no member of it

// The cases with an access list on the message (`with_lists`), or those
// without, each run as the board user in the board, beside it and on
// another filesystem.
void ExpectGroupCases(bool with_lists) {
  TempDir top("/tmp");
  TempDir shm("/dev/shm");
  bool lists = NoAccessListsIn(top.path()).empty() && NoAccessListsIn(shm.path()).empty();
  // The board user's own directories: the board, one for messages beside
  // it and one on another filesystem.
  chmod(top.path().c_str(), 0711);
  chmod(shm.path().c_str(), 0711);
  std::string board = top / "board";
  std::string dirs[] = {board, top / "messages", shm / "messages"};
  for (const std::string& dir : dirs) {
    testing_support::MakeDir(dir);
    ASSERT_EQ(chown(dir.c_str(), kBoardUser, kBoardGroup), 0);
  }
  testing_support::WriteFile(board + "/settings.txt", "7\r\n3\r\n.\r\n");
  testing_support::WriteFile(board + "/Taglines.Txt", "T\r\n");
  struct Case {
    const char* what;
    mode_t mode;
    std::string list;        // setfacl -m on the message; empty: none
    bool member;             // the board user is a member of the message's group
    mode_t after;            // the replaced message's mode
    std::string after_list;  // its getfacl listing, when it has a list
  } cases[] = {
      {"group reads, others nothing", 0640, "", false, 0600, ""},
      {"group writes, others read", 0664, "", false, 0644, ""},
      {"others more than the group", 0604, "", false, 0604, ""},
      {"group and others alike", 0666, "", false, 0666, ""},
      {"a member: the group is kept", 0660, "", true, 0660, ""},
      {"a named user and a group that reads", 0640, "u:65532:rw", false, 0660,
       "user::rw-\nuser:65532:rw-\ngroup::---\nmask::rw-\nother::---\n\n"},
  };
  for (const std::string& dir : {dirs[0], dirs[1], dirs[2]}) {
    for (const Case& c : cases) {
      if (c.list.empty() == with_lists) continue;
      SCOPED_TRACE(std::string(c.what) + ", message in " + dir);
      std::string message = dir + "/input.msg";
      testing_support::WriteFile(message, "hello", c.mode);
      ASSERT_EQ(chown(message.c_str(), kBoardUser, kForeignGroup), 0);
      ASSERT_EQ(chmod(message.c_str(), c.mode), 0);
      if (lists) {
        ASSERT_TRUE(SetAccessList({"-b"}, message));
      }
      if (!c.list.empty()) {
        ASSERT_TRUE(SetAccessList({"-m", c.list}, message));
      }
      Invocation in;
      in.cwd = board;
      in.args = {"--reuid=" + std::to_string(kBoardUser),
                 "--regid=" + std::to_string(kBoardGroup),
                 c.member ? "--groups=" + std::to_string(kForeignGroup) : "--clear-groups",
                 testing_support::BuiltProgram("huemark"),
                 message,
                 "settings.txt"};
      Outcome r = testing_support::RunBinary(kSetpriv, in);
      EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
      EXPECT_EQ(testing_support::ReadFile(message),
                ColourisedWithTagline("hello", "\0037", "\0033", "T"));
      Access after = AccessOf(message);
      EXPECT_EQ(after, (Access{c.after, kBoardUser, c.member ? kForeignGroup : kBoardGroup}));
      if (c.list.empty()) {
        // The group's bits no wider than those of others.
        if (!c.member) {
          EXPECT_EQ((after.mode >> 3) & 07 & ~after.mode, 0u);
        }
        if (lists) {
          EXPECT_EQ(AccessListBytes(message), "");
        }
      } else {
        EXPECT_EQ(AccessListText(message), c.after_list);
      }
    }
  }
}

TEST(ReplacedMode, AGroupTheBoardUserCannotGiveGetsNoMoreThanOthersHad) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another account";
  if (access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
  ExpectGroupCases(false);
}

TEST(ReplacedMode, AGroupTheBoardUserCannotGiveIsCutInTheMessagesAccessListToo) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the program as another account";
  if (access(kSetpriv, X_OK) != 0) GTEST_SKIP() << "setpriv is not installed";
  for (const char* where : {"/tmp", "/dev/shm"}) {
    TempDir dir(where);
    if (std::string why = NoAccessListsIn(dir.path()); !why.empty()) GTEST_SKIP() << why;
  }
  ExpectGroupCases(true);
}

// A working directory on a file system that keeps no modes of its own
// (FAT mounted with fmask=022, a share mounted with file_mode=0644): every
// new file there is 0644, whatever it was made with.
class ModelessWorkingDirectory : public dos::SystemWrapper {
 public:
  using SystemWrapper::SystemWrapper;
  int Open(const std::string& path, dos::OpenMode mode, int* handle) override {
    int code = SystemWrapper::Open(path, mode, handle);
    if (code == 0 && mode == dos::OpenMode::kCreateNew && fchmod(*handle, 0644) != 0) return 103;
    return code;
  }
};

// The caller's text is never written where more accounts may read it than
// may read the message: with a private message the run ends 5 before a
// byte of it is written; a message open to all (such a board's own
// messages, on the same file system) is replaced as ever.
TEST(ReplacedMode, ATemporaryFileMoreOpenThanTheMessageNeverGetsItsText) {
  struct Case {
    mode_t message;
    int status;
  } cases[] = {{0600, 5}, {0640, 5}, {0644, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "message " << std::oct << c.message);
    TempDir work;
    testing_support::WriteFile(work / "settings.txt", "7\r\n3\r\n.\r\n");
    testing_support::WriteFile(work / "Taglines.Txt", "T\r\n");
    testing_support::WriteFile(work / "input.msg", "hello", c.message);
    ModelessWorkingDirectory modeless(&dos::OperatingSystem());
    Node node(work.path(), {"input.msg", "settings.txt"}, &modeless);
    EXPECT_EQ(node.WaitEnd(), c.status) << node.out();
    if (c.status == 0) {
      EXPECT_EQ(ReadFile(work / "input.msg"),
                ColourisedWithTagline("hello", "\0037", "\0033", "T"));
    } else {
      EXPECT_EQ(node.out(), kBanner +
                                "Tempmsg.$$$ cannot be kept private on this working directory's "
                                "filesystem.\r\n" +
                                FailureOutput(5));
      EXPECT_EQ(ReadFile(work / "input.msg"), "hello");
      EXPECT_EQ(ReadFile(work / kTempName), "") << "the text was written where others may read it";
    }
  }
}

}  // namespace
}  // namespace reliability
