// The order of a run's operations that its promises rest on, read from the
// record of a whole run (the trace of a FaultSystem that injects nothing).
//
// The message survives a power cut only when its new text is on the disk
// before it takes the message's place, and the new name is on the disk
// after: the last write of the file renamed onto the message, then that
// file's sync, then the rename, then the sync of the message's directory.
// The same holds for the copy made beside a message on another filesystem.
// The kill tests cannot see any of this: a killed process loses nothing the
// system had already taken. Before the rename, and only once it lies beside
// the message, the file is also given the message's access, so that the
// message is at no moment anyone else's and the text is never more open
// than the message in the working directory. It is reached through the
// handle it was written through, never reopened or renamed by a name in the
// working directory.
//
// Other nodes wait for the directory's lock only while a run needs the
// temporary file: the lock is let go after the replacement and before the
// chain file is looked at, and before a missing-taglines notice waits for
// Enter.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "dos/path.h"
#include "dos/system.h"
#include "fault_system.h"
#include "run_results.h"
#include "support/child_run.h"

namespace reliability {
namespace {

constexpr size_t kNone = SIZE_MAX;

using Match = std::function<bool(const OpRecord&)>;

// The first operation in [from, to) that matches; kNone when there is none.
size_t First(const std::vector<OpRecord>& trace, const Match& match, size_t from = 0,
             size_t to = kNone) {
  for (size_t i = from; i < std::min(to, trace.size()); ++i)
    if (match(trace[i])) return i;
  return kNone;
}

// The last operation in [from, to) that matches; kNone when there is none.
size_t Last(const std::vector<OpRecord>& trace, const Match& match, size_t from, size_t to) {
  size_t found = kNone;
  for (size_t i = from; i < std::min(to, trace.size()); ++i)
    if (match(trace[i])) found = i;
  return found;
}

Match On(Op op, int handle) {
  return [=](const OpRecord& r) { return r.op == op && r.handle == handle; };
}

// The file name of a path, after its last "/".
std::string BaseName(const char* path) {
  std::string p = path;
  return p.substr(p.rfind('/') + 1);
}

// The run's operations but its reads, one a line, for a failure message.
std::string Listing(const std::vector<OpRecord>& trace) {
  std::string text;
  for (size_t i = 0; i < trace.size(); ++i) {
    const OpRecord& r = trace[i];
    if (r.op == Op::kRead || r.op == Op::kReadAt) continue;
    text += "  " + std::to_string(i) + " " + OpName(r.op);
    if (r.handle >= 0) text += " handle " + std::to_string(r.handle);
    if (r.path[0]) text += std::string(" ") + r.path;
    if (r.to[0]) text += std::string(" -> ") + r.to;
    if (r.opened >= 0) text += " gave handle " + std::to_string(r.opened);
    if (r.result != 0) text += " failed " + std::to_string(r.result);
    text += "\n";
  }
  return text;
}

const std::string kTagline = "The tagline";
const std::string kCaller = "Chain Caller";

// A board in a fresh directory, its message where `place` says, and a run of
// the program on it with every operation recorded.
class RecordedRun {
 public:
  enum class Place { kHere, kSubdirectory, kOtherFilesystem };

  explicit RecordedRun(Place place = Place::kHere) {
    testing_support::WriteFile(work_ / "settings.txt", "7\r\n3\r\n.\r\n");
    testing_support::WriteFile(work_ / "Taglines.Txt", kTagline + "\r\n");
    testing_support::WriteFile(work_ / "chain.txt", "1\r\nSYSOP\r\n" + kCaller + "\r\n");
    // Bigger than the program's buffers: several writes, the last one
    // short.
    testing_support::Rng rng(3);
    message_text_ = testing_support::OddBytesMessage(rng, 150 * 1024 + 17, 16, false);
    switch (place) {
      case Place::kHere:
        message_arg_ = "input.msg";
        message_ = work_ / "input.msg";
        break;
      case Place::kSubdirectory:
        testing_support::MakeDir(work_ / "msgs");
        message_arg_ = "msgs/input.msg";
        message_ = work_ / "msgs/input.msg";
        break;
      case Place::kOtherFilesystem:
        away_.emplace("/dev/shm");
        message_ = *away_ / "input.msg";
        message_arg_ = message_;
        break;
    }
    testing_support::WriteFile(message_, message_text_);
    invocation.cwd = work_.path();
    invocation.args = {message_arg_, "settings.txt"};
  }

  // Runs the program on the board with `target` under the recording.
  Outcome Run(dos::System* target = &dos::OperatingSystem()) {
    trace_.Clear();
    FaultSystem system({}, &trace_, target);
    Outcome r = testing_support::RunHuemarkInChild(invocation, &system);
    ops = trace_.Copy();
    return r;
  }

  // What is wrong with a run that should have replaced the message.
  std::string ReplacedProblems(const Outcome& r) const {
    std::string problems;
    if (!r.exited || r.status != 0) problems += "status " + Describe(r) + "; ";
    if (r.out != kBanner + Thanks(kCaller)) problems += "stdout " + r.out + "; ";
    if (ReadFile(message_) != ColourisedWithTagline(message_text_, "\0037", "\0033", kTagline))
      problems += "the message is not its colourised text; ";
    return problems;
  }

  const std::string& message_arg() const { return message_arg_; }
  const TempDir& work() const { return work_; }

  Invocation invocation;
  std::vector<OpRecord> ops;

 private:
  TempDir work_;
  std::optional<TempDir> away_;
  std::string message_;
  std::string message_arg_;
  std::string message_text_;
  Trace trace_;
};

struct DurabilityCase {
  const char* name;
  RecordedRun::Place place;
  bool rename_refused;  // the temporary file's name beside the message gives 17 (AnotherFilesystem)
  bool staging_copy;    // the text reaches the message through a copy beside it
};

void PrintTo(const DurabilityCase& c, std::ostream* os) {
  *os << c.name;
}

// A run as the case sets it, and the file its text took the message's place
// from: the rename onto the message, and the life of the handle the text was
// written through.
class DurabilityOrderTest : public ::testing::TestWithParam<DurabilityCase> {
 protected:
  void SetUp() override {
    const DurabilityCase& c = GetParam();
    if (c.place == RecordedRun::Place::kOtherFilesystem && SameFilesystem("/tmp", "/dev/shm"))
      GTEST_SKIP() << "needs /tmp and /dev/shm on different filesystems";
    run_.emplace(c.place);
    AnotherFilesystem across(kTempName);
    Outcome r =
        run_->Run(c.rename_refused ? static_cast<dos::System*>(&across) : &dos::OperatingSystem());
    ASSERT_EQ(run_->ReplacedProblems(r), "");
    const std::vector<OpRecord>& ops = run_->ops;
    listing_ = "the run's operations but reads:\n" + Listing(ops);

    rename_ = First(ops, [&](const OpRecord& o) {
      return o.op == Op::kRenameOpen && o.result == 0 && o.to == run_->message_arg();
    });
    ASSERT_NE(rename_, kNone) << "no rename onto the message\n" << listing_;
    renamed_ = ops[rename_].path;
    handle_ = ops[rename_].handle;
    // Where the name beside the message came from: a copy made there, or a
    // second name given to the temporary file through its handle.
    placed_ = First(
        ops,
        [&](const OpRecord& o) {
          return (o.op == Op::kCreateUnique || o.op == Op::kMoveBeside) && o.result == 0 &&
                 o.to == renamed_;
        },
        0, rename_);
    ASSERT_NE(placed_, kNone) << renamed_ << " was not made by the run\n" << listing_;
    ASSERT_EQ(dos::DirectoryOf(renamed_), dos::DirectoryOf(run_->message_arg()))
        << "the name renamed onto the message is not beside it\n"
        << listing_;
    if (c.staging_copy) {
      ASSERT_EQ(ops[placed_].op, Op::kCreateUnique)
          << "the text went another way than a copy beside the message\n"
          << listing_;
    } else {
      ASSERT_EQ(ops[placed_].op, Op::kMoveBeside) << listing_;
      ASSERT_EQ(std::string(ops[placed_].path), kTempName) << listing_;
      ASSERT_EQ(ops[placed_].handle, handle_) << listing_;
    }
    // The handle the text was written through, from its opening.
    opened_ = Last(
        ops,
        [&](const OpRecord& o) {
          return (o.op == Op::kOpen || o.op == Op::kCreateUnique) && o.opened == handle_;
        },
        0, rename_);
    ASSERT_NE(opened_, kNone) << listing_;
    const size_t closed = First(
        ops,
        [&](const OpRecord& o) {
          return (o.op == Op::kClose || o.op == Op::kUnlock) && o.handle == handle_;
        },
        opened_ + 1);
    open_until_ = std::min(closed, rename_);
    last_write_ = Last(ops, On(Op::kWrite, handle_), opened_ + 1, open_until_);
    ASSERT_NE(last_write_, kNone) << "no write to " << renamed_ << " before its rename\n"
                                  << listing_;
    closed_ = closed;
  }

  std::optional<RecordedRun> run_;
  std::string listing_;
  size_t rename_ = kNone;      // the rename onto the message
  std::string renamed_;        // the name it renamed
  size_t opened_ = kNone;      // where the file was opened or created for the text
  size_t open_until_ = kNone;  // its close, or the rename when it is still open
  size_t last_write_ = kNone;
  size_t placed_ = kNone;  // where the name renamed onto the message was made
  size_t closed_ = kNone;  // the handle's close
  int handle_ = -1;
};

TEST_P(DurabilityOrderTest, TheTextIsOnTheDiskBeforeItTakesTheMessagesPlaceAndTheNameAfter) {
  const std::vector<OpRecord>& ops = run_->ops;
  // The file's sync comes after its last write, while it is open, before
  // the rename.
  const size_t sync = First(ops, On(Op::kSync, handle_), last_write_ + 1, open_until_);
  EXPECT_NE(sync, kNone) << renamed_ << " (handle " << handle_ << ") is not synced between its"
                         << " last write (" << last_write_ << ") and the rename (" << rename_
                         << ")\n"
                         << listing_;
  // The directory that now holds the message under its name is synced after
  // the rename.
  const std::string message_dir = dos::DirectoryOf(run_->message_arg());
  const size_t dir_sync = First(
      ops,
      [&](const OpRecord& o) {
        return o.op == Op::kSyncDirectory && dos::DirectoryOf(o.path) == message_dir;
      },
      rename_ + 1);
  EXPECT_NE(dir_sync, kNone) << "the message's directory " << message_dir
                             << " is not synced after the rename (" << rename_ << ")\n"
                             << listing_;
}

// The message's access is given to the file only once it lies beside the
// message, where the message's own directory guards it, and before it takes
// the message's place; until then only its owner may open it.
TEST_P(DurabilityOrderTest, TheFileHasTheMessagesAccessOnlyBesideTheMessageAndBeforeItsPlace) {
  const std::vector<OpRecord>& ops = run_->ops;
  const size_t access = First(ops, On(Op::kCopyAccess, handle_), opened_ + 1, open_until_);
  EXPECT_NE(access, kNone) << renamed_ << " (handle " << handle_
                           << ") is not given the message's access before the rename\n"
                           << listing_;
  EXPECT_EQ(First(ops, On(Op::kCopyAccess, handle_), opened_ + 1, placed_ + 1), kNone)
      << "the file is given the message's access before it lies beside the message\n"
      << listing_;
  // No other file of the run is given it: Tempmsg.$$$ stays private.
  for (const OpRecord& o : ops)
    EXPECT_TRUE(o.op != Op::kCopyAccess || o.handle == handle_)
        << "another handle (" << o.handle << ") is given the message's access\n"
        << listing_;
}

// What takes the message's place is reached through the handle it was
// written through: the file stays open (and so locked) through the rename,
// and Tempmsg.$$$ is never opened again by its name.
TEST_P(DurabilityOrderTest, TheTextIsReachedThroughItsHandleNeverReopenedByName) {
  const std::vector<OpRecord>& ops = run_->ops;
  EXPECT_GT(closed_, rename_) << renamed_ << " (handle " << handle_
                              << ") is closed before its rename\n"
                              << listing_;
  const size_t created =
      First(ops, [](const OpRecord& o) { return o.op == Op::kOpen && o.path == kTempName; });
  ASSERT_NE(created, kNone) << listing_;
  EXPECT_EQ(First(
                ops, [](const OpRecord& o) { return o.op == Op::kOpen && o.path == kTempName; },
                created + 1),
            kNone)
      << "Tempmsg.$$$ is opened again by its name\n"
      << listing_;
  EXPECT_EQ(First(ops, [](const OpRecord& o) { return o.op == Op::kRename; }), kNone)
      << "a rename by name alone\n"
      << listing_;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DurabilityOrderTest,
    ::testing::Values(
        DurabilityCase{"InPlace", RecordedRun::Place::kHere, false, false},
        DurabilityCase{"InAnotherDirectory", RecordedRun::Place::kSubdirectory, false, false},
        DurabilityCase{"OnAnotherFilesystem", RecordedRun::Place::kOtherFilesystem, false, true},
        // The copy beside the message, wherever the test runs.
        DurabilityCase{"TheRenameRefusedAsAcrossFilesystems", RecordedRun::Place::kHere, true,
                       true},
        DurabilityCase{"InAnotherDirectoryTheRenameRefused", RecordedRun::Place::kSubdirectory,
                       true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The directory's lock: where it was taken and where it was let go.
struct LockSpan {
  size_t taken = kNone;
  size_t released = kNone;
};

LockSpan LockOf(const std::vector<OpRecord>& ops) {
  LockSpan span;
  size_t open = First(ops, [](const OpRecord& o) { return o.op == Op::kOpenLock; });
  if (open == kNone || ops[open].opened < 0) return span;
  const int lock = ops[open].opened;
  span.taken = First(ops, On(Op::kTryLock, lock), open + 1);
  span.released = First(ops, On(Op::kUnlock, lock), open + 1);
  return span;
}

TEST(LockOrder, TheLockIsHeldThroughTheReplacementAndLetGoBeforeTheChainFileIsLookedAt) {
  for (bool chain_on_path : {false, true}) {
    SCOPED_TRACE(chain_on_path ? "chain file on PATH" : "chain file here");
    RecordedRun run;
    if (chain_on_path) {
      testing_support::MakeDir(run.work() / "bin");
      testing_support::WriteFile(run.work() / "bin/chain.txt", "1\r\nSYSOP\r\n" + kCaller + "\r\n");
      unlink((run.work() / "chain.txt").c_str());
      run.invocation.env = {"PATH=" + (run.work() / "bin")};
    }
    Outcome r = run.Run();
    ASSERT_EQ(run.ReplacedProblems(r), "");
    const std::vector<OpRecord>& ops = run.ops;
    const std::string listing = "the run's operations but reads:\n" + Listing(ops);
    const LockSpan lock = LockOf(ops);
    ASSERT_NE(lock.taken, kNone) << listing;
    ASSERT_NE(lock.released, kNone) << "the lock is never let go\n" << listing;

    const size_t first_temp = First(ops, [](const OpRecord& o) { return o.path == kTempName; });
    const size_t rename = First(ops, [&](const OpRecord& o) {
      return o.op == Op::kRenameOpen && o.result == 0 && o.to == run.message_arg();
    });
    const size_t chain = First(ops, [](const OpRecord& o) {
      return o.op == Op::kOpen && BaseName(o.path) == "chain.txt";
    });
    ASSERT_NE(chain, kNone) << listing;
    EXPECT_LT(lock.taken, first_temp) << listing;
    EXPECT_GT(lock.released, rename) << listing;
    // One slow chain file would otherwise hold up every node.
    EXPECT_LT(lock.released, chain) << listing;
  }
}

TEST(LockOrder, TheLockIsLetGoBeforeTheMissingTaglinesNoticeWaitsForEnter) {
  RecordedRun run;
  unlink((run.work() / "Taglines.Txt").c_str());
  testing_support::WriteFile(run.work() / "settings.txt", "7\r\n3\r\nnowhere\r\n");
  run.invocation.stdin_bytes = "\r\n";
  Outcome r = run.Run();
  ASSERT_TRUE(r.exited && r.status == 3) << Describe(r);
  const std::vector<OpRecord>& ops = run.ops;
  const std::string listing = "the run's operations but reads:\n" + Listing(ops);
  const LockSpan lock = LockOf(ops);
  ASSERT_NE(lock.taken, kNone) << listing;
  const size_t wait = First(ops, On(Op::kRead, dos::kStdIn));
  ASSERT_NE(wait, kNone) << "no read of the keyboard\n" << listing;
  EXPECT_LT(lock.released, wait) << listing;
}

}  // namespace
}  // namespace reliability
