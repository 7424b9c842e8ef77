// The built program killed for real while it works on a big message: with
// SIGKILL at points spread over the whole run, and with the signals of a
// break or a hang-up. The message file must always be the original or the
// complete colourised text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <memory>

#include "fault_system.h"
#include "run_results.h"
#include "support/board_lock-posix.h"
#include "support/built_program.h"
#include "support/child_run.h"

namespace reliability {
namespace {

constexpr size_t kBigMessage = 32u << 20;
const std::string kTagline = "A tagline for a big message";

const std::string& BigMessage() {
  static const std::string message = testing_support::Message(kBigMessage, 32);
  return message;
}

const std::string& BigColourised() {
  static const std::string text = ColourisedWithTagline(BigMessage(), "\0037", "\0033", kTagline);
  return text;
}

enum class Place { kBesideTheBoard, kOnAnotherFilesystem };

void PrintTo(Place place, std::ostream* os) {
  *os << (place == Place::kBesideTheBoard ? "BesideTheBoard" : "OnAnotherFilesystem");
}

// A board with the big message, in the current directory or on another
// filesystem.
class BigBoard {
 public:
  explicit BigBoard(Place place) {
    bool away = place == Place::kOnAnotherFilesystem;
    work_ = std::make_unique<TempDir>(away ? "/tmp" : "");
    if (away) away_ = std::make_unique<TempDir>("/dev/shm");
    testing_support::WriteFile(*work_ / "settings.txt", "7\r\n3\r\n.\r\n");
    testing_support::WriteFile(*work_ / "Taglines.Txt", kTagline + "\r\n");
    testing_support::WriteFile(*work_ / "chain.txt", "1\r\n2\r\nBig Writer\r\n");
    message_ = (away ? *away_ : *work_) / "input.msg";
    testing_support::WriteFile(message_, BigMessage());
    invocation.cwd = work_->path();
    invocation.args = {away ? message_ : "input.msg", "settings.txt"};
  }

  Invocation invocation;
  const std::string& message() const { return message_; }

  // What lies beside the message that is neither the message, the board's
  // files, the temporary file nor the lock file as a run leaves it; with
  // `copies_allowed`, also not a copy in progress.
  std::string Strays(bool copies_allowed) const {
    std::string strays;
    const std::set<std::string> board = {"settings.txt", "Taglines.Txt", "chain.txt",
                                         "input.msg",    kTempName,      kLockName};
    for (const TempDir* dir : {work_.get(), away_.get()}) {
      if (!dir) continue;
      strays += LockFileProblems(dir->path());
      for (const std::string& name : FileNamesIn(dir->path())) {
        if (board.count(name)) continue;
        if (copies_allowed && IsStagingCopy(name)) continue;
        strays += name + " ";
      }
    }
    return strays;
  }

 private:
  std::unique_ptr<TempDir> work_;
  std::unique_ptr<TempDir> away_;
  std::string message_;
};

enum class Holds { kOriginal, kComplete, kOther };

Holds MessageHolds(const std::string& path) {
  if (!testing_support::Exists(path)) return Holds::kOther;
  std::string now = ReadFile(path);
  if (now == BigMessage()) return Holds::kOriginal;
  if (now == BigColourised()) return Holds::kComplete;
  return Holds::kOther;
}

const std::string kCleanOut = kBanner + Thanks("Big Writer");

class KillTest : public ::testing::TestWithParam<Place> {
 protected:
  void SetUp() override {
    if (GetParam() == Place::kOnAnotherFilesystem && SameFilesystem("/tmp", "/dev/shm"))
      GTEST_SKIP() << "needs /tmp and /dev/shm on different filesystems";
    BigBoard board(GetParam());
    auto start = std::chrono::steady_clock::now();
    Outcome r =
        testing_support::RunBinary(testing_support::BuiltProgram("huemark"), board.invocation);
    clean_time_ = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(r.exited && r.status == 0) << Describe(r);
    ASSERT_EQ(r.out, kCleanOut);
    ASSERT_TRUE(MessageHolds(board.message()) == Holds::kComplete);
    ASSERT_EQ(board.Strays(false), "");
  }

  std::chrono::microseconds clean_time_{0};
};

TEST_P(KillTest, SigkillAnywhereLeavesTheOriginalOrTheWholeText) {
  constexpr int kPoints = 30;
  int survived = 0, original = 0, complete = 0, finished = 0;
  for (int i = 0; i < kPoints; ++i) {
    BigBoard board(GetParam());
    Invocation in = board.invocation;
    in.signal_after = clean_time_ * i / (kPoints - 1);
    in.signal = SIGKILL;
    Outcome r = testing_support::RunBinary(testing_support::BuiltProgram("huemark"), in);
    std::string at = "SIGKILL after " + std::to_string(in.signal_after->count()) + " us";
    Holds holds = MessageHolds(board.message());
    if (r.exited) {
      // It was done before the signal came.
      ++finished;
      EXPECT_EQ(r.status, 0) << at << ": " << Describe(r);
      EXPECT_EQ(r.out, kCleanOut) << at;
      EXPECT_TRUE(holds == Holds::kComplete) << at;
    } else {
      EXPECT_EQ(r.term_signal, SIGKILL) << at << ": " << Describe(r);
      EXPECT_EQ(r.out, kCleanOut.substr(0, r.out.size())) << at;
    }
    EXPECT_NE(holds, Holds::kOther)
        << at << ": the message is neither the original nor the whole text";
    EXPECT_EQ(board.Strays(true), "") << at;
    if (holds != Holds::kOther) ++survived;
    if (holds == Holds::kOriginal) ++original;
    if (holds == Holds::kComplete) ++complete;
  }
  std::cout << "SIGKILL: " << survived << " of " << kPoints << " points survived (" << original
            << " original, " << complete << " complete, " << finished
            << " finished before the signal; clean run " << clean_time_.count() << " us)\n";
}

TEST_P(KillTest, BreakAndHangUpEndWithStatus255AndNoFailureLine) {
  int mid_run = 0;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    BigBoard board(GetParam());
    Invocation in = board.invocation;
    in.signal_after = clean_time_ / 2;
    in.signal = signal;
    Outcome r = testing_support::RunBinary(testing_support::BuiltProgram("huemark"), in);
    std::string at = std::string(strsignal(signal)) + " half-way: ";
    Holds holds = MessageHolds(board.message());
    EXPECT_NE(holds, Holds::kOther)
        << at << "the message is neither the original nor the whole text";
    EXPECT_EQ(r.out.find("Runtime error"), std::string::npos) << at << Describe(r);
    EXPECT_EQ(board.Strays(false), "") << at;
    if (r.exited && r.status == 0) {
      // Done before the signal came.
      EXPECT_EQ(r.out, kCleanOut) << at;
      EXPECT_TRUE(holds == Holds::kComplete) << at;
      continue;
    }
    if (!r.exited && r.term_signal == signal) {
      // Not even started far enough to have its handlers.
      EXPECT_EQ(r.out, "") << at;
      EXPECT_TRUE(holds == Holds::kOriginal) << at;
      continue;
    }
    ++mid_run;
    EXPECT_TRUE(r.exited && r.status == 255) << at << Describe(r);
    // What it had to say so far, flushed.
    EXPECT_EQ(r.out, kCleanOut.substr(0, r.out.size())) << at;
  }
  std::cout << "break signals: " << mid_run << " of 3 arrived during the run\n";
}

// SIGKILL at chosen points of the copy beside a message on another
// filesystem, again and again: each kill leaves its staging copy, short
// named. The next run that replaces a message there removes them all, but
// none that another run holds or that only looks like one (nor another
// user's: the test after it).
TEST(StagingCopies, CopiesLeftByKilledRunsAreRemovedByTheNextRunThere) {
  if (SameFilesystem("/tmp", "/dev/shm"))
    GTEST_SKIP() << "needs /tmp and /dev/shm on different filesystems";
  Trace trace;
  {
    BigBoard clean(Place::kOnAnotherFilesystem);
    FaultSystem system({}, &trace);
    Outcome r = testing_support::RunHuemarkInChild(clean.invocation, &system);
    ASSERT_TRUE(r.exited && r.status == 0) << Describe(r);
  }
  // From the making of the staging copy to its rename over the message.
  size_t made = 0, renamed = 0;
  for (size_t i = 0; i < trace.size(); ++i) {
    if (trace[i].op == Op::kCreateUnique && made == 0) made = i + 1;
    if (trace[i].op == Op::kRenameOpen && made != 0 && trace[i].result == 0) renamed = i + 1;
  }
  ASSERT_GT(made, 0u);
  ASSERT_GT(renamed, made + 2);

  BigBoard board(Place::kOnAnotherFilesystem);
  const std::string dir = board.message().substr(0, board.message().rfind('/'));
  constexpr size_t kKills = 5;
  for (size_t i = 0; i < kKills; ++i) {
    size_t at = made + 1 + (renamed - 2 - made) * i / (kKills - 1);
    FaultSystem system({at, Fault::kSignal, SIGKILL}, nullptr);
    Outcome r = testing_support::RunHuemarkInChild(board.invocation, &system);
    EXPECT_TRUE(!r.exited && r.term_signal == SIGKILL) << "at " << at << ": " << Describe(r);
    EXPECT_TRUE(MessageHolds(board.message()) == Holds::kOriginal) << "at " << at;
  }
  std::set<std::string> left;
  for (const std::string& name : FileNamesIn(dir))
    if (name != "input.msg") left.insert(name);
  EXPECT_EQ(left.size(), kKills) << "each kill leaves its copy";
  for (const std::string& name : left)
    EXPECT_TRUE(IsStagingCopy(name))
        << name << ": not a staging copy's name, or longer than input.msg";

  // Copies that are not for the taking.
  testing_support::WriteFile(dir + "/.$$HELD01", "held");
  int held = open((dir + "/.$$HELD01").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_TRUE(testing_support::LockFirstByte(held));
  testing_support::WriteFile(dir + "/.$$NotACopy", "mine");
  std::set<std::string> kept = {"input.msg", ".$$HELD01", ".$$NotACopy"};
  Outcome r =
      testing_support::RunBinary(testing_support::BuiltProgram("huemark"), board.invocation);
  close(held);
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_TRUE(MessageHolds(board.message()) == Holds::kComplete);
  EXPECT_EQ(StrayFiles(dir, kept), "");
  for (const std::string& name : kept)
    EXPECT_TRUE(testing_support::Exists(dir + "/" + name)) << name << " was removed";
  std::cout << "staging copies: " << kKills << " left by kills, all removed by the next run\n";
}

// A copy of another account's is never the run's to remove, though one of
// the board user's own beside it, that no run holds, goes.
TEST(StagingCopies, AnotherUsersCopyIsKeptByTheNextRunThere) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another account";
  if (SameFilesystem("/tmp", "/dev/shm"))
    GTEST_SKIP() << "needs /tmp and /dev/shm on different filesystems";
  BigBoard board(Place::kOnAnotherFilesystem);
  const std::string dir = board.message().substr(0, board.message().rfind('/'));
  testing_support::WriteFile(dir + "/.$$LEFT01", "left");
  testing_support::WriteFile(dir + "/.$$OTHER1", "theirs");
  ASSERT_EQ(chown((dir + "/.$$OTHER1").c_str(), 65534, 65534), 0);
  Outcome r =
      testing_support::RunBinary(testing_support::BuiltProgram("huemark"), board.invocation);
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_TRUE(MessageHolds(board.message()) == Holds::kComplete);
  EXPECT_EQ(StrayFiles(dir, {"input.msg", ".$$OTHER1"}), "");
  EXPECT_TRUE(testing_support::Exists(dir + "/.$$OTHER1")) << ".$$OTHER1 was removed";
  EXPECT_EQ(testing_support::ReadFile(dir + "/.$$OTHER1"), "theirs");
}

INSTANTIATE_TEST_SUITE_P(Message, KillTest,
                         ::testing::Values(Place::kBesideTheBoard, Place::kOnAnotherFilesystem),
                         [](const auto& info) {
                           return std::string(info.param == Place::kBesideTheBoard
                                                  ? "BesideTheBoard"
                                                  : "OnAnotherFilesystem");
                         });

}  // namespace
}  // namespace reliability
