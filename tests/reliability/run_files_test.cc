// The run's own files in a shared working directory: its lock Huemark.lck
// and its Tempmsg.$$$. Someone removes the lock while a run holds it (a
// sysop, a clean-up), so that the next run makes a new one and takes
// Tempmsg.$$$ over; or someone puts a file of their own in Tempmsg.$$$'s
// place while a run writes it. A run is stopped (SIGSTOP, by a stand-in
// System, at a chosen operation) while that is done, then let go on. Each
// message must come out as its original or its own colourised text, never
// another's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "dos/break_signals.h"
#include "dos/command_line.h"
#include "dos/system.h"
#include "run/run_program.h"
#include "run_results.h"
#include "stopped_run.h"
#include "support/board_lock-posix.h"

namespace reliability {
namespace {

const std::string kTagline = "Shared tagline";
const std::string kSwapped = "Someone else's text\r\n";
const std::string kChanged =
    "Tempmsg.$$$ or Huemark.lck was removed or replaced during the run.\r\n";

// Stops its own process (SIGSTOP) just before the `stop_at`-th write to the
// file it names `target`: the temporary file (the run's new file), or the
// staging copy beside a message on another filesystem.
class StoppingSystem : public dos::SystemWrapper {
 public:
  enum Target { kTempFile, kStagingCopy };
  StoppingSystem(Target target, int stop_at)
      : SystemWrapper(&dos::OperatingSystem()), target_(target), stop_at_(stop_at) {}

  int Open(const std::string& path, dos::OpenMode mode, int* handle) override {
    int code = SystemWrapper::Open(path, mode, handle);
    if (code == 0 && target_ == kTempFile && mode == dos::OpenMode::kCreateNew) watched_ = *handle;
    return code;
  }
  int CreateUnique(const std::string& prefix, std::string* path, int* handle) override {
    int code = SystemWrapper::CreateUnique(prefix, path, handle);
    if (code == 0 && target_ == kStagingCopy) watched_ = *handle;
    return code;
  }
  int Write(int handle, const char* buffer, size_t length) override {
    if (handle == watched_ && ++writes_ == stop_at_) kill(getpid(), SIGSTOP);
    return SystemWrapper::Write(handle, buffer, length);
  }

 private:
  Target target_;
  int stop_at_;
  int watched_ = -1;
  int writes_ = 0;
};

class RunFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::WriteFile(dir_ / "settings.txt", "2\r\n6\r\n.\r\n");
    testing_support::WriteFile(dir_ / "Taglines.Txt", kTagline + "\r\n");
    testing_support::WriteFile(dir_ / "chain.txt", "1\r\n2\r\nNode Caller\r\n");
  }

  static std::string Colourised(const std::string& message) {
    return ColourisedWithTagline(message, "\0032", "\0036", kTagline);
  }

  // What the message at `path` holds, named for a failure message.
  std::string Holds(const std::string& path, const std::string& original) const {
    std::string now = ReadFile(path);
    if (now == original) return "its original";
    if (now == Colourised(original)) return "its own colourised text";
    if (now == Colourised(second_)) return "the other caller's colourised text";
    if (now == kSwapped) return "the file put in Tempmsg.$$$'s place";
    return std::to_string(now.size()) + " other bytes";
  }

  // Bigger than the program's buffers, so the copy takes several writes.
  const std::string first_ = testing_support::Message(200 * 1024, 1);
  const std::string second_ = testing_support::Message(150 * 1024, 2);
  TempDir dir_;
};

// The run stopped while it writes Tempmsg.$$$, or the staging copy beside a
// message on another filesystem; then something is done to the working
// directory; then the run goes on. Stopped while it writes Tempmsg.$$$, it
// finds out at its last look (5, the message untouched); stopped later,
// its text goes by its handle and nothing done to the names reaches it.
struct Case {
  const char* name;
  bool away;  // the first message on another filesystem
  StoppingSystem::Target stop;
  // Another run in the same directory, on the second message.
  enum Other { kNone, kRunsToItsEnd, kStoppedWhileWriting } other;
  bool swap_temp;  // someone puts their own file in Tempmsg.$$$'s place
  // Stopped after its last look at its files (while it copies the text,
  // read through its handle, beside the message): what is done to the
  // names then no longer reaches it, and it ends with 0 and its own text.
  bool after_last_look = false;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class ChangedFilesTest : public RunFilesTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ChangedFilesTest, TheStoppedRunEndsWith5OrItsOwnTextAndEachMessageIsNeverAnothers) {
  const Case& c = GetParam();
  std::unique_ptr<TempDir> away;
  if (c.away) {
    away = std::make_unique<TempDir>("/dev/shm");
    if (SameFilesystem(dir_.path(), away->path()))
      GTEST_SKIP() << "needs the working directory and /dev/shm on different filesystems";
  }
  const std::string first_path = (c.away ? *away : dir_) / "input.msg";
  const std::string second_path = dir_ / "node2.input.msg";
  testing_support::WriteFile(first_path, first_, 0644);
  testing_support::WriteFile(second_path, second_, 0644);

  StoppingSystem stops_first(c.stop, 2);
  Node first(dir_.path(), {c.away ? first_path : "input.msg", "settings.txt"}, &stops_first);
  ASSERT_TRUE(first.WaitStopped()) << "the first run never got to its copy";

  if (c.swap_temp) {
    ASSERT_EQ(unlink((dir_ / kTempName).c_str()), 0);
    testing_support::WriteFile(dir_ / kTempName, kSwapped, 0644);
  }
  std::unique_ptr<Node> second;
  StoppingSystem stops_second(StoppingSystem::kTempFile, 1);
  int second_status = -1;
  if (c.other != Case::kNone) {
    ASSERT_EQ(unlink((dir_ / kLockName).c_str()), 0);
    dos::System* system = c.other == Case::kStoppedWhileWriting ? &stops_second : nullptr;
    second = std::make_unique<Node>(dir_.path(),
                                    std::vector<std::string>{"node2.input.msg", "settings.txt"},
                                    system ? system : &dos::OperatingSystem());
    if (c.other == Case::kStoppedWhileWriting) {
      ASSERT_TRUE(second->WaitStopped()) << "the second run never got to its copy";
    } else {
      second_status = second->WaitEnd();
    }
  }

  if (c.after_last_look) {
    EXPECT_EQ(first.ContinueToEnd(), 0);
    EXPECT_EQ(first.out(), kBanner + Thanks("Node Caller"));
  } else {
    EXPECT_EQ(first.ContinueToEnd(), 5);
    EXPECT_EQ(first.out(), kBanner + kChanged + FailureOutput(5));
  }
  if (c.other == Case::kStoppedWhileWriting) second_status = second->ContinueToEnd();
  EXPECT_EQ(Holds(first_path, first_),
            c.after_last_look ? "its own colourised text" : "its original");
  if (second) {
    EXPECT_EQ(second_status, 0);
    EXPECT_EQ(second->out(), kBanner + Thanks("Node Caller"));
    EXPECT_EQ(Holds(second_path, second_), "its own colourised text");
  } else {
    EXPECT_EQ(Holds(second_path, second_), "its original");
  }
  if (c.swap_temp) {
    EXPECT_EQ(ReadFile(dir_ / kTempName), kSwapped) << "the file put there is not the run's";
  }
  // Nothing of the stopped run's is left beside its message.
  if (away) {
    EXPECT_EQ(StrayFiles(away->path(), {"input.msg"}), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ChangedFilesTest,
    ::testing::Values(
        Case{"TempSwappedWhileWritten", false, StoppingSystem::kTempFile, Case::kNone, true},
        Case{"LockRemovedAndAnotherRunWritingItsOwn", false, StoppingSystem::kTempFile,
             Case::kStoppedWhileWriting, false},
        Case{"LockRemovedAndAnotherRunDoneMeanwhile", false, StoppingSystem::kTempFile,
             Case::kRunsToItsEnd, false},
        Case{"AwayTempSwappedWhileWritten", true, StoppingSystem::kTempFile, Case::kNone, true},
        Case{"AwayTempSwappedDuringTheStagingCopy", true, StoppingSystem::kStagingCopy, Case::kNone,
             true, true},
        Case{"AwayLockRemovedAndAnotherRunWritingItsOwn", true, StoppingSystem::kStagingCopy,
             Case::kStoppedWhileWriting, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Between a run's opening of Huemark.lck and its taking of the lock, the
// file is removed and a new one made, which another node holds. The lock
// the run then takes is on a file no one else looks at any more: it must
// let go and wait for the one the name holds now.
class RemovedLockSystem : public dos::SystemWrapper {
 public:
  struct Shared {
    uint64_t slept;
    bool wrote_while_held;
    bool replaced;
  };
  RemovedLockSystem(Shared* shared, uint64_t release_after)
      : SystemWrapper(&dos::OperatingSystem()), shared_(shared), release_after_(release_after) {}

  int TryLock(int handle, bool* taken) override {
    int code = SystemWrapper::TryLock(handle, taken);
    if (code == 0 && *taken && !shared_->replaced) {
      shared_->replaced = true;
      unlink(kLockName.c_str());
      holder_ = open(kLockName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      // Another open of the file: its lock holds this run's off as any
      // other node's would.
      if (holder_ < 0 || !testing_support::LockFirstByte(holder_, false)) _exit(120);
    }
    return code;
  }
  void Sleep(uint32_t milliseconds) override {
    shared_->slept += milliseconds;
    if (holder_ >= 0 && shared_->slept >= release_after_) {
      close(holder_);
      holder_ = -1;
    }
  }
  // The clock moves by what the run slept, and by nothing else.
  uint64_t MonotonicMilliseconds() override { return shared_->slept; }
  int Open(const std::string& path, dos::OpenMode mode, int* handle) override {
    if (mode == dos::OpenMode::kCreateNew && holder_ >= 0) shared_->wrote_while_held = true;
    return SystemWrapper::Open(path, mode, handle);
  }

 private:
  Shared* shared_;
  uint64_t release_after_;
  int holder_ = -1;
};

TEST_F(RunFilesTest, ALockWhoseNameWasTakenByANewFileIsLetGoAndTheNewOneWaitedFor) {
  void* memory = mmap(nullptr, sizeof(RemovedLockSystem::Shared), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  auto* shared = static_cast<RemovedLockSystem::Shared*>(memory);
  struct Round {
    uint64_t release_after;  // 0: never
    int status;
  } rounds[] = {{200, 0}, {0, 5}};
  for (const Round& round : rounds) {
    *shared = {};
    testing_support::WriteFile(dir_ / "input.msg", first_, 0644);
    RemovedLockSystem system(shared, round.release_after ? round.release_after : UINT64_MAX);
    Invocation in;
    in.cwd = dir_.path();
    in.args = {"input.msg", "settings.txt"};
    Outcome r = testing_support::RunHuemarkInChild(in, &system);
    ASSERT_TRUE(shared->replaced);
    EXPECT_TRUE(r.exited && r.status == round.status) << Describe(r);
    EXPECT_FALSE(shared->wrote_while_held)
        << "the run made Tempmsg.$$$ while another held the lock";
    if (round.status == 0) {
      EXPECT_GE(shared->slept, round.release_after) << "the run did not wait for the new lock";
      EXPECT_EQ(Holds(dir_ / "input.msg", first_), "its own colourised text");
    } else {
      EXPECT_EQ(r.out, kBanner + "Another node held the working directory too long.\r\n" +
                           FailureOutput(5));
      EXPECT_EQ(Holds(dir_ / "input.msg", first_), "its original");
    }
  }
  munmap(memory, sizeof(RemovedLockSystem::Shared));
}

}  // namespace
}  // namespace reliability
