// The last moment of a run: after its last look at Tempmsg.$$$ and the lock
// and before its text is in the message's place. A run is stopped there
// (SIGSTOP, by a stand-in System, at a chosen call) while the lock is
// removed and another run goes through, Tempmsg.$$$ is swapped for another
// account's file or moved away behind a link, or another run's clean-up
// looks at the file beside the message; then it goes on, or is killed. In
// place, in another directory and across filesystems, each message comes
// out as its original (status other than 0) or its own text (0), never
// another's, never a link, and the text is never more open than the
// message was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "dos/system.h"
#include "fault_system.h"
#include "run/replace_message.h"
#include "run_results.h"
#include "stopped_run.h"
#include "support/access_list.h"
#include "support/board_lock-posix.h"
#include "support/built_program.h"

namespace reliability {
namespace {

const std::string kTagline = "Shared tagline";
const std::string kSwapped = "forged by nobody\r\n";
const std::string kChanged =
    "Tempmsg.$$$ or Huemark.lck was removed or replaced during the run.\r\n";

// The calls a run can be stopped at.
enum class At {
  kCheckErasable,  // before the last look at the run's files
  kMoveBeside,     // the look done: the text is still only Tempmsg.$$$
  kCopyAccess,     // beside the message, before it gets the message's access
  kRenameOpen,     // about to take the message's place
  kTempWrite,      // the first write to Tempmsg.$$$
  kStagingLock,    // a copy beside the message made, not yet locked
  kStagingWrite,   // the copy's first write
};

// Stops its own process (SIGSTOP) at the first call `at`, before doing it.
class StopAt : public dos::SystemWrapper {
 public:
  explicit StopAt(At at, dos::System* target = &dos::OperatingSystem())
      : SystemWrapper(target), at_(at) {}

  int Open(const std::string& path, dos::OpenMode mode, int* handle) override {
    int code = SystemWrapper::Open(path, mode, handle);
    if (code == 0 && mode == dos::OpenMode::kCreateNew) temp_ = *handle;
    return code;
  }
  int CheckErasable(const std::string& path) override {
    Arrive(At::kCheckErasable);
    return SystemWrapper::CheckErasable(path);
  }
  int MoveBeside(int handle, const std::string& path, const std::string& prefix,
                 std::string* made) override {
    Arrive(At::kMoveBeside);
    return SystemWrapper::MoveBeside(handle, path, prefix, made);
  }
  int CopyAccess(int from, int to) override {
    Arrive(At::kCopyAccess);
    return SystemWrapper::CopyAccess(from, to);
  }
  int RenameOpen(int handle, const std::string& from, const std::string& to) override {
    Arrive(At::kRenameOpen);
    return SystemWrapper::RenameOpen(handle, from, to);
  }
  int CreateUnique(const std::string& prefix, std::string* path, int* handle) override {
    int code = SystemWrapper::CreateUnique(prefix, path, handle);
    if (code == 0) staging_ = *handle;
    return code;
  }
  int TryLock(int handle, bool* taken) override {
    if (handle == staging_) Arrive(At::kStagingLock);
    return SystemWrapper::TryLock(handle, taken);
  }
  int Write(int handle, const char* buffer, size_t length) override {
    if (handle == staging_) Arrive(At::kStagingWrite);
    if (handle == temp_) Arrive(At::kTempWrite);
    return SystemWrapper::Write(handle, buffer, length);
  }

 private:
  void Arrive(At at) {
    if (at == at_ && !stopped_) {
      stopped_ = true;
      kill(getpid(), SIGSTOP);
    }
  }
  At at_;
  bool stopped_ = false;
  int temp_ = -1;
  int staging_ = -1;
};

// Where the first message lies: in the working directory, in a directory
// of its own, or on another filesystem (made so by a stand-in, and on a
// real one where the machine has it).
enum class Place { kInPlace, kAnotherDirectory, kAcross, kAway };

const char* PlaceName(Place place) {
  switch (place) {
    case Place::kInPlace:
      return "InPlace";
    case Place::kAnotherDirectory:
      return "InAnotherDirectory";
    case Place::kAcross:
      return "AcrossFilesystems";
    case Place::kAway:
      return "OnAnotherFilesystem";
  }
  return "?";
}

// Runs the clean-up of staging copies in `dir` (ending in "/") in a child,
// as another run does after its replacement, and waits for it.
void CleanUpIn(const std::string& dir, dos::System* system = &dos::OperatingSystem()) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dos::SetSystem(system);
    run::RemoveAbandonedCopies(dir);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

class LastMomentTest : public ::testing::TestWithParam<Place> {
 protected:
  void SetUp() override {
    testing_support::WriteFile(dir_ / "settings.txt", "2\r\n6\r\n.\r\n");
    testing_support::WriteFile(dir_ / "Taglines.Txt", kTagline + "\r\n");
    testing_support::WriteFile(dir_ / "chain.txt", "1\r\n2\r\nNode Caller\r\n");
    switch (GetParam()) {
      case Place::kInPlace:
      case Place::kAcross:
        message_dir_ = dir_.path();
        message_arg_ = "input.msg";
        break;
      case Place::kAnotherDirectory:
        testing_support::MakeDir(dir_ / "msgs");
        message_dir_ = dir_ / "msgs";
        message_arg_ = "msgs/input.msg";
        break;
      case Place::kAway:
        away_.emplace("/dev/shm");
        if (SameFilesystem(dir_.path(), away_->path()))
          GTEST_SKIP() << "needs the working directory and /dev/shm on different filesystems";
        message_dir_ = away_->path();
        message_arg_ = *away_ / "input.msg";
        break;
    }
    message_ = message_dir_ + "/input.msg";
    testing_support::WriteFile(message_, first_, 0600);
    testing_support::WriteFile(dir_ / "node2.input.msg", second_, 0644);
  }

  // The first run, stopped at `at`: on the message where the case puts it.
  std::unique_ptr<Node> StartFirst(At at) {
    stop_.emplace(at, GetParam() == Place::kAcross ? static_cast<dos::System*>(&across_)
                                                   : &dos::OperatingSystem());
    auto node = std::make_unique<Node>(
        dir_.path(), std::vector<std::string>{message_arg_, "settings.txt"}, &*stop_);
    EXPECT_TRUE(node->WaitStopped()) << "the run never got there";
    return node;
  }

  static std::string Colourised(const std::string& message) {
    return ColourisedWithTagline(message, "\0032", "\0036", kTagline);
  }

  // What the message at `path` is, named for a failure message.
  std::string Holds(const std::string& path, const std::string& original) const {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return "missing";
    if (!S_ISREG(st.st_mode)) return "not a plain file";
    std::string now = ReadFile(path);
    if (now == original) return "its original";
    if (now == Colourised(original)) return "its own colourised text";
    if (now == Colourised(original == first_ ? second_ : first_))
      return "the other caller's colourised text";
    if (now == kSwapped) return "the file put in Tempmsg.$$$'s place";
    return std::to_string(now.size()) + " other bytes";
  }

  // Whether the message ended as the run's status says it must: its own
  // text with 0, its original with anything else.
  std::string EndedRight(int status, const std::string& path, const std::string& original) const {
    std::string holds = Holds(path, original);
    std::string want = status == 0 ? "its own colourised text" : "its original";
    return holds == want ? "" : "status " + std::to_string(status) + " and the message " + holds;
  }

  static mode_t ModeOf(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  const std::string first_ = testing_support::Message(200 * 1024, 1);
  const std::string second_ = testing_support::Message(150 * 1024, 2);
  TempDir dir_;
  std::optional<TempDir> away_;
  std::string message_dir_;
  std::string message_;
  std::string message_arg_;
  AnotherFilesystem across_{kTempName};
  std::optional<StopAt> stop_;
};

// The lock is removed at the last moment and another run in the directory
// takes Tempmsg.$$$ over: it runs to its end, or is stopped while it writes
// its own; or no other run comes at all.
TEST_P(LastMomentTest, TheLockRemovedAtTheLastMoment) {
  enum Other { kNone, kRunsToItsEnd, kWritingItsOwn };
  for (Other other : {kNone, kRunsToItsEnd, kWritingItsOwn}) {
    SCOPED_TRACE(other == kNone           ? "no other run"
                 : other == kRunsToItsEnd ? "another run done"
                                          : "another run writing");
    testing_support::WriteFile(message_, first_, 0600);
    testing_support::WriteFile(dir_ / "node2.input.msg", second_, 0644);
    std::unique_ptr<Node> first = StartFirst(At::kMoveBeside);
    ASSERT_EQ(unlink((dir_ / kLockName).c_str()), 0);
    std::unique_ptr<Node> second;
    StopAt stops_second(At::kTempWrite);
    int second_status = -1;
    if (other != kNone) {
      second = std::make_unique<Node>(
          dir_.path(), std::vector<std::string>{"node2.input.msg", "settings.txt"},
          other == kWritingItsOwn ? static_cast<dos::System*>(&stops_second)
                                  : &dos::OperatingSystem());
      if (other == kWritingItsOwn) {
        ASSERT_TRUE(second->WaitStopped());
      } else {
        second_status = second->WaitEnd();
      }
    }
    int first_status = first->ContinueToEnd();
    if (other == kWritingItsOwn) second_status = second->ContinueToEnd();
    EXPECT_EQ(EndedRight(first_status, message_, first_), "");
    // The run's own text, through its handle: nothing else could take it.
    EXPECT_EQ(first_status, 0) << first->out();
    EXPECT_EQ(ModeOf(message_), 0600u);
    if (second) {
      EXPECT_EQ(second_status, 0) << second->out();
      EXPECT_EQ(EndedRight(second_status, dir_ / "node2.input.msg", second_), "");
    }
    EXPECT_EQ(StrayFiles(message_dir_, {"input.msg", "node2.input.msg", "settings.txt",
                                        "Taglines.Txt", "chain.txt", kLockName, "msgs"}),
              "");
    if (message_dir_ != dir_.path()) {
      EXPECT_EQ(StrayFiles(dir_.path(), {"node2.input.msg", "settings.txt", "Taglines.Txt",
                                         "chain.txt", kLockName, "msgs", "msgs/input.msg"}),
                "");
    }
  }
}

// Another account puts its own file, readable by all, in Tempmsg.$$$'s place
// after the last look: the run's text still takes the message's place, with
// the message's access, and the other file is left as it was.
TEST_P(LastMomentTest, TempSwappedForAnotherFileAtTheLastMoment) {
  std::unique_ptr<Node> first = StartFirst(At::kMoveBeside);
  ASSERT_EQ(unlink((dir_ / kTempName).c_str()), 0);
  testing_support::WriteFile(dir_ / kTempName, kSwapped, 0644);
  if (geteuid() == 0) {
    ASSERT_EQ(chown((dir_ / kTempName).c_str(), 65534, 65534), 0);
  }
  int status = first->ContinueToEnd();
  EXPECT_EQ(EndedRight(status, message_, first_), "") << first->out();
  EXPECT_EQ(ModeOf(message_), 0600u);
  EXPECT_EQ(ReadFile(dir_ / kTempName), kSwapped);
}

// Tempmsg.$$$ is moved away and a link to it put in its place, before the
// run's last look or after it. Before, the look sees a link, not the file
// (5, the message as it was); after, the moved file still has the name it
// was moved to, in the working directory, and must not become the message
// with the message's access (5: the text waits beside the message, private
// to the board's user). The message is never a link.
TEST_P(LastMomentTest, TempMovedAwayBehindALink) {
  for (At at : {At::kCheckErasable, At::kMoveBeside}) {
    SCOPED_TRACE(at == At::kCheckErasable ? "before the last look" : "after the last look");
    testing_support::WriteFile(message_, first_, 0644);
    unlink((dir_ / kTempName).c_str());
    unlink((dir_ / "moved").c_str());
    std::unique_ptr<Node> first = StartFirst(at);
    ASSERT_EQ(rename((dir_ / kTempName).c_str(), (dir_ / "moved").c_str()), 0);
    ASSERT_EQ(symlink("moved", (dir_ / kTempName).c_str()), 0);
    int status = first->ContinueToEnd();
    EXPECT_EQ(EndedRight(status, message_, first_), "");
    const bool copied = GetParam() == Place::kAcross || GetParam() == Place::kAway;
    if (!copied) {
      // The moved file keeps only its owner's access, wherever it is.
      EXPECT_EQ(status, 5);
      EXPECT_EQ(first->out(), kBanner + kChanged + FailureOutput(5));
      EXPECT_EQ(ModeOf(dir_ / "moved") & 077, 0u) << "the moved file is open to others";
    } else if (at == At::kCheckErasable) {
      EXPECT_EQ(status, 5);
    }
    // A copy read through the handle is the run's own text either way.
    for (const std::string& name : FileNamesIn(message_dir_))
      if (IsStagingCopy(name)) {
        EXPECT_EQ(ModeOf(message_dir_ + "/" + name) & 077, 0u) << name;
      }
  }
}

// At every step from the last look to the rename, and after a kill at
// that step, nothing in the working directory that holds the text is open
// to anyone but its owner, though the message is open to all and the
// working directory's default access list gives another account its
// files. (With an access list the group bits are its mask: none, and no
// entry of it holds.) A later run clears what the killed run left.
TEST_P(LastMomentTest, TheTextIsNeverMoreOpenThanTheMessageInTheWorkingDirectory) {
  if (testing_support::NoAccessListsIn(dir_.path()).empty()) {
    ASSERT_TRUE(
        testing_support::SetAccessList({"-d", "-m", "u:65532:rw,g::rw,m::rw,o::r"}, dir_.path()));
  }
  for (At at : {At::kMoveBeside, At::kCopyAccess, At::kRenameOpen}) {
    SCOPED_TRACE(static_cast<int>(at));
    testing_support::WriteFile(message_, first_, 0644);
    std::unique_ptr<Node> first = StartFirst(at);
    if (GetParam() != Place::kAcross && GetParam() != Place::kAway && at == At::kCopyAccess) {
      // Beside the message already, and Tempmsg.$$$ gone.
      if (message_dir_ != dir_.path()) {
        EXPECT_FALSE(testing_support::Exists(dir_ / kTempName));
      }
    }
    for (bool killed : {false, true}) {
      if (killed) first->Kill();
      for (const std::string& name : FileNamesIn(dir_.path())) {
        if (name.ends_with("input.msg")) continue;  // the messages themselves
        const std::string path = dir_ / name;
        // Beside the message, where its own directory guards it, the file
        // may have the message's access, and no more.
        const size_t slash = path.rfind('/');
        if (path.substr(0, slash) == message_dir_ && IsStagingCopy(path.substr(slash + 1))) {
          EXPECT_EQ(ModeOf(path) & ~0644u, 0u) << name;
          continue;
        }
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (st.st_size < 1024) continue;  // the board's own small files
        EXPECT_EQ(st.st_mode & 077, 0u) << name << (killed ? " after the kill" : "");
      }
    }
    // A later run in the directory, on a message beside the first.
    testing_support::WriteFile(message_dir_ + "/later.input.msg", second_, 0644);
    std::string later_arg = message_arg_.substr(0, message_arg_.size() - 9) + "later.input.msg";
    Invocation in;
    in.cwd = dir_.path();
    in.args = {later_arg, "settings.txt"};
    Outcome r = testing_support::RunBinary(testing_support::BuiltProgram("huemark"), in);
    EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
    EXPECT_FALSE(testing_support::Exists(dir_ / kTempName));
    for (const std::string& name : FileNamesIn(message_dir_))
      EXPECT_FALSE(IsStagingCopy(name)) << name << " left after the later run";
    EXPECT_EQ(Holds(message_, first_), "its original");
  }
}

// Another run's clean-up comes while this run's file lies beside the
// message: between the copy's making and its locking (it may take that
// one, and the run makes another), at its first write, at its rename, and
// while the text is there under its second name. The run ends 0, with its
// own text.
TEST_P(LastMomentTest, AnotherRunsCleanUpNeverTakesTheLiveFile) {
  const bool copied = GetParam() == Place::kAcross || GetParam() == Place::kAway;
  std::vector<At> points = {At::kRenameOpen};
  if (copied) {
    points.insert(points.end(), {At::kStagingLock, At::kStagingWrite});
  } else {
    points.push_back(At::kCopyAccess);
  }
  for (At at : points) {
    SCOPED_TRACE(static_cast<int>(at));
    testing_support::WriteFile(message_, first_, 0600);
    std::unique_ptr<Node> first = StartFirst(at);
    CleanUpIn(message_dir_ + "/");
    int status = first->ContinueToEnd();
    EXPECT_EQ(status, 0) << first->out();
    EXPECT_EQ(EndedRight(status, message_, first_), "");
    for (const std::string& name : FileNamesIn(message_dir_))
      EXPECT_FALSE(IsStagingCopy(name)) << name << " left";
  }
}

// One who may write the message's directory puts a link under the staging
// name in the moment between the rename's look at it and the rename (done
// here by a stand-in, inside that one call): the message becomes the link,
// which no run can prevent there, and the run must not end 0 for a message
// that is not its text. Where the text was copied beside the message, it
// still waits in Tempmsg.$$$.
class SwapBeforeRename : public dos::SystemWrapper {
 public:
  using SystemWrapper::SystemWrapper;
  int RenameOpen(int, const std::string& from, const std::string& to) override {
    if (unlink(from.c_str()) != 0 || symlink("/dev/null", from.c_str()) != 0) return 103;
    return SystemWrapper::Rename(from, to);
  }
};

TEST_P(LastMomentTest, AStagingNameSwappedAtTheRenameIsNeverCalledSuccess) {
  const bool copied = GetParam() == Place::kAcross || GetParam() == Place::kAway;
  SwapBeforeRename swap(GetParam() == Place::kAcross ? static_cast<dos::System*>(&across_)
                                                     : &dos::OperatingSystem());
  Node node(dir_.path(), {message_arg_, "settings.txt"}, &swap);
  EXPECT_EQ(node.WaitEnd(), 5);
  EXPECT_EQ(node.out(),
            kBanner + "The message was replaced during the run by another program or account.\r\n" +
                FailureOutput(5));
  struct stat st;
  ASSERT_EQ(lstat(message_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  if (copied) {
    EXPECT_EQ(ReadFile(dir_ / kTempName), Colourised(first_));
    EXPECT_EQ(ModeOf(dir_ / kTempName), 0600u);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, LastMomentTest,
                         ::testing::Values(Place::kInPlace, Place::kAnotherDirectory,
                                           Place::kAcross, Place::kAway),
                         [](const auto& info) { return std::string(PlaceName(info.param)); });

// A clean-up that has locked an abandoned copy looks again before it
// removes the name: one put in its place meanwhile (here a live copy that
// another run holds) stays.
class StopAfterLock : public dos::SystemWrapper {
 public:
  StopAfterLock() : SystemWrapper(&dos::OperatingSystem()) {}
  int TryLock(int handle, bool* taken) override {
    int code = SystemWrapper::TryLock(handle, taken);
    if (code == 0 && *taken) kill(getpid(), SIGSTOP);
    return code;
  }
};

TEST(CleanUp, WhatItLockedIsLookedAtAgainBeforeItGoes) {
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "the name given to another file" : "left as it was");
    TempDir dir;
    const std::string copy = dir / ".$$Abc123";
    testing_support::WriteFile(copy, "abandoned");
    StopAfterLock stops;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      dos::SetSystem(&stops);
      run::RemoveAbandonedCopies(dir.path() + "/");
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the clean-up took no lock";
    int live = -1;
    if (replaced) {
      ASSERT_EQ(unlink(copy.c_str()), 0);
      testing_support::WriteFile(copy, "live");
      live = open(copy.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(live, 0);
      ASSERT_TRUE(testing_support::LockFirstByte(live, false));
    }
    kill(pid, SIGCONT);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_EQ(testing_support::Exists(copy), replaced);
    if (replaced) {
      EXPECT_EQ(ReadFile(copy), "live");
      close(live);
    }
  }
}

// The working directory on a file system that keeps no access lists
// (ramfs), the message with an access list of its own on another one: the
// run gives the message's list where the message lies, and succeeds.
TEST(NoAccessLists, AWorkingDirectoryWithoutThemStillReplacesAMessageThatHasOne) {
  TempDir top("/tmp");
  if (std::string why = testing_support::NoAccessListsIn(top.path()); !why.empty())
    GTEST_SKIP() << why;
  const std::string work = top / "work";
  testing_support::MakeDir(work);
  if (mount("none", work.c_str(), "ramfs", 0, nullptr) != 0)
    GTEST_SKIP() << "cannot mount a ramfs here: " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{work};
  if (testing_support::NoAccessListsIn(work).empty())
    GTEST_SKIP() << "this ramfs keeps access lists";
  testing_support::WriteFile(work + "/settings.txt", "2\r\n6\r\n.\r\n");
  testing_support::WriteFile(work + "/Taglines.Txt", kTagline + "\r\n");
  testing_support::WriteFile(work + "/chain.txt", "1\r\n2\r\nNode Caller\r\n");
  const std::string message = top / "input.msg";
  const std::string text = testing_support::Message(4096, 3);
  testing_support::WriteFile(message, text, 0640);
  ASSERT_TRUE(testing_support::SetAccessList({"-m", "u:65532:r"}, message));
  const std::string list = testing_support::AccessListText(message);
  Invocation in;
  in.cwd = work;
  in.args = {message, "settings.txt"};
  Outcome r = testing_support::RunBinary(testing_support::BuiltProgram("huemark"), in);
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(ReadFile(message), ColourisedWithTagline(text, "\0032", "\0036", kTagline));
  EXPECT_EQ(testing_support::AccessListText(message), list);
  EXPECT_FALSE(testing_support::Exists(work + "/" + kTempName));

  // The message's list cannot be given where its name lies (a link on the
  // ramfs to a message that has one): code 5, the message untouched, and
  // the text waits beside the link with no more access than before.
  const std::string real = top / "real.input.msg";
  testing_support::WriteFile(real, text, 0640);
  ASSERT_TRUE(testing_support::SetAccessList({"-m", "u:65532:r"}, real));
  ASSERT_EQ(symlink(real.c_str(), (work + "/input.msg").c_str()), 0);
  in.args = {"input.msg", "settings.txt"};
  r = testing_support::RunBinary(testing_support::BuiltProgram("huemark"), in);
  EXPECT_TRUE(r.exited && r.status == 5) << Describe(r);
  EXPECT_EQ(r.out, kBanner + FailureOutput(5));
  EXPECT_EQ(ReadFile(real), text);
  EXPECT_EQ(testing_support::AccessListText(real), list);
  int waiting = 0;
  for (const std::string& name : FileNamesIn(work)) {
    if (name.find('/') != std::string::npos) continue;  // the file the link names
    struct stat st;
    ASSERT_EQ(lstat((work + "/" + name).c_str(), &st), 0);
    if (!S_ISREG(st.st_mode) || name == "settings.txt" || name == "Taglines.Txt" ||
        name == "chain.txt" || name == kLockName)
      continue;
    EXPECT_EQ(st.st_mode & 077, 0u) << name << " is open to others";
    if (IsStagingCopy(name)) ++waiting;
  }
  EXPECT_EQ(waiting, 1) << "the text does not wait beside the message";
}

}  // namespace
}  // namespace reliability
