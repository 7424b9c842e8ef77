// Every operation of a run that can fail is made to fail in turn, with each
// code it can meet; the run is cut off dead at every operation; a break
// signal arrives at every operation. Whatever happens, the message file is
// the caller's original or the complete colourised text, never missing and
// never anything in between, and the host is told exactly what went wrong.
#include <errno.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <climits>
#include <iostream>
#include <memory>

#include "dos/failure_code.h"
#include "fault_system.h"
#include "run_results.h"
#include "support/child_run.h"

namespace reliability {
namespace {

using testing_support::Printable;

size_t failures_injected = 0;
size_t crashes_injected = 0;
size_t signals_sent = 0;

class Totals : public ::testing::Environment {
 public:
  void TearDown() override {
    if (failures_injected > 0)
      std::cout << "fault injection: " << failures_injected << " combinations tried\n";
    if (crashes_injected > 0)
      std::cout << "fault injection: " << crashes_injected << " crash points\n";
    if (signals_sent > 0) std::cout << "fault injection: " << signals_sent << " break signals\n";
  }
};
[[maybe_unused]] ::testing::Environment* const kTotals =
    ::testing::AddGlobalTestEnvironment(new Totals);

enum class Setting {
  kNormal,
  kSettingsFromStdin,
  kTaglinesMissing,
  kChainOnPath,
  kMessageOnOtherFilesystem,
};

const char* SettingName(Setting setting) {
  switch (setting) {
    case Setting::kNormal:
      return "Normal";
    case Setting::kSettingsFromStdin:
      return "SettingsFromStdin";
    case Setting::kTaglinesMissing:
      return "TaglinesMissing";
    case Setting::kChainOnPath:
      return "ChainOnPath";
    case Setting::kMessageOnOtherFilesystem:
      return "MessageOnOtherFilesystem";
  }
  return "?";
}

void PrintTo(Setting setting, std::ostream* os) {
  *os << SettingName(setting);
}

const std::string kSettings = "7\r\n3\r\n.\r\n";
const std::string kTagline = "One tagline only";
const std::string kCaller = "Pat Caller";
const std::string kNotice =
    "tags Not Found!\r\n Please inform Your Sysop That he needs a Taglines File..\r\n[Press Enter]";

// Bigger than the program's buffers, so the copy takes several reads and
// writes, each of which can fail.
const std::string& Message() {
  static const std::string message = [] {
    testing_support::Rng rng(7);
    return testing_support::OddBytesMessage(rng, 150 * 1024, 16, false);
  }();
  return message;
}

const std::string& Colourised() {
  static const std::string text = ColourisedWithTagline(Message(), "\0037", "\0033", kTagline);
  return text;
}

// A board in fresh directories, set up for one kind of run.
class Board {
 public:
  explicit Board(Setting setting) : setting_(setting) {
    bool away = setting == Setting::kMessageOnOtherFilesystem;
    work_ = std::make_unique<TempDir>(away ? "/tmp" : "");
    if (away) away_ = std::make_unique<TempDir>("/dev/shm");
    const TempDir& message_dir = away ? *away_ : *work_;
    message_ = message_dir / "input.msg";
    testing_support::WriteFile(message_, Message());

    invocation.cwd = work_->path();
    invocation.args = {away ? message_ : "input.msg"};
    std::string settings = kSettings;
    if (setting == Setting::kTaglinesMissing) {
      settings = "7\r\n3\r\ntags\r\n";
      invocation.stdin_bytes = "\r\n";
    } else {
      testing_support::WriteFile(*work_ / "Taglines.Txt", kTagline + "\r\n");
    }
    if (setting == Setting::kSettingsFromStdin) {
      invocation.stdin_bytes = settings;
    } else {
      testing_support::WriteFile(*work_ / "settings.txt", settings);
      invocation.args.push_back("settings.txt");
    }
    std::string chain = "1\r\nSYSOP\r\n" + kCaller + "\r\n";
    if (setting == Setting::kChainOnPath) {
      testing_support::MakeDir(*work_ / "bin");
      testing_support::WriteFile(*work_ / "bin/chain.txt", chain);
      invocation.env = {"PATH=/nonexistent:" + (*work_ / "bin")};
    } else {
      testing_support::WriteFile(*work_ / "chain.txt", chain);
    }

    allowed_[work_->path()] = FileNamesIn(work_->path());
    allowed_[work_->path()].insert(kTempName);
    allowed_[work_->path()].insert(kLockName);
    if (away_) allowed_[away_->path()] = FileNamesIn(away_->path());
  }

  Invocation invocation;

  const std::string& message() const { return message_; }
  const std::string& message_arg() const { return invocation.args[0]; }
  const std::string& work() const { return work_->path(); }
  std::string temp() const { return *work_ / kTempName; }

  int clean_status() const { return setting_ == Setting::kTaglinesMissing ? 3 : 0; }
  std::string clean_out() const {
    return kBanner + (setting_ == Setting::kTaglinesMissing ? kNotice : Thanks(kCaller));
  }

  // True when one staging copy beside the message holds `text`.
  bool TextWaitsBeside(const std::string& text) const {
    const std::string dir = DirOf(message_);
    for (const std::string& name : FileNamesIn(dir))
      if (IsStagingCopy(name) && testing_support::ReadFile(dir + "/" + name) == text) return true;
    return false;
  }

  // Files a run left that it should not have: anything new but the
  // temporary file, and beside the message the files of a copy in progress
  // when `copies_allowed`.
  std::string Strays(bool copies_allowed) const {
    std::string strays;
    for (const auto& [dir, allowed] : allowed_) {
      for (const std::string& name : FileNamesIn(dir)) {
        if (allowed.count(name)) continue;
        if (copies_allowed && dir == DirOf(message_) && IsStagingCopy(name)) continue;
        strays += dir + "/" + name + " ";
      }
    }
    return strays;
  }

 private:
  static std::string DirOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

  Setting setting_;
  std::unique_ptr<TempDir> work_;
  std::unique_ptr<TempDir> away_;
  std::string message_;
  std::map<std::string, std::set<std::string>> allowed_;
};

struct Expected {
  int status;
  std::string out;
  bool replaced;                // the message holds the colourised text, else the original
  bool copies_allowed = false;  // a copy in progress may be left beside the message
  // The text waits beside the message under a staging name (implies
  // copies_allowed).
  bool waits_beside = false;
};

// What is wrong with the outcome of a run on `board`; empty when nothing.
std::string Problems(const Board& board, const Outcome& r, const Expected& e) {
  std::string problems;
  if (!r.exited || r.status != e.status)
    problems += "status " + Describe(r) + ", want exit " + std::to_string(e.status) + "; ";
  if (r.out != e.out)
    problems += "stdout " + Printable(r.out) + ", want " + Printable(e.out) + "; ";
  if (!testing_support::Exists(board.message())) {
    problems += "the message file is missing; ";
  } else {
    std::string now = testing_support::ReadFile(board.message());
    const std::string& want = e.replaced ? Colourised() : Message();
    if (now != want) {
      if (now == Message())
        problems += "the message is still the original; ";
      else if (now == Colourised())
        problems += "the message was replaced; ";
      else
        problems += "the message holds " + std::to_string(now.size()) +
                    " bytes that are neither the original nor the colourised text; ";
    }
  }
  if (e.status == 0 && testing_support::Exists(board.temp()))
    problems += "a successful run left the temporary file; ";
  problems += LockFileProblems(board.work());
  if (e.waits_beside && !board.TextWaitsBeside(Colourised()))
    problems += "the text does not wait beside the message; ";
  std::string strays = board.Strays(e.copies_allowed || e.waits_beside);
  if (!strays.empty()) problems += "left behind: " + strays;
  return problems;
}

std::string Where(size_t k, const OpRecord& op) {
  std::string where = "operation " + std::to_string(k) + " " + OpName(op.op);
  if (op.path[0])
    where += std::string("(") + op.path + (op.to[0] ? std::string(" -> ") + op.to : "") + ")";
  if (op.handle >= 0) where += "(handle " + std::to_string(op.handle) + ")";
  return where;
}

class FaultInjectionTest : public ::testing::TestWithParam<Setting> {
 protected:
  void SetUp() override {
    if (GetParam() == Setting::kMessageOnOtherFilesystem && SameFilesystem("/tmp", "/dev/shm"))
      GTEST_SKIP() << "needs /tmp and /dev/shm on different filesystems";
    Board board(GetParam());
    FaultSystem system({}, &trace_);
    Outcome r = testing_support::RunHuemarkInChild(board.invocation, &system);
    ASSERT_EQ(
        Problems(board, r, {board.clean_status(), board.clean_out(), board.clean_status() == 0}),
        "")
        << "the run without faults";
    clean_ = trace_.Copy();
    ASSERT_GT(clean_.size(), 0u);
    ASSERT_LT(clean_.size(), Trace::kCapacity);
    clean_out_ = board.clean_out();
    clean_status_ = board.clean_status();
    // The operation that puts the text in the message's place, and the one
    // that gave the temporary file its second name beside the message, if
    // the text went that way: from there on its only name.
    for (size_t i = 0; i < clean_.size(); ++i) {
      if (clean_[i].op == Op::kMoveBeside && clean_[i].result == 0) placed_at_ = i + 1;
      if (clean_[i].op == Op::kRenameOpen && clean_[i].result == 0 &&
          clean_[i].to == board.message_arg()) {
        replaced_at_ = i + 1;
        break;
      }
    }
    if (clean_status_ == 0) {
      ASSERT_NE(replaced_at_, SIZE_MAX) << "no rename onto the message";
    }
  }

  // Runs with `plan` on a fresh board and reports what is wrong; counts
  // reported runs so that a broken program does not flood the log.
  bool RunAndCheck(const Plan& plan, const Expected& expected, const std::string& what) {
    Board board(GetParam());
    trace_.Clear();
    FaultSystem system(plan, &trace_);
    Outcome r = testing_support::RunHuemarkInChild(board.invocation, &system);
    std::string problems = Problems(board, r, expected);
    if (trace_.size() < plan.at || trace_[plan.at - 1].op != clean_[plan.at - 1].op)
      problems += "the run took another course before the operation; ";
    if (problems.empty()) return true;
    ADD_FAILURE() << what << ": " << problems;
    return ++reported_ < 10;
  }

  Trace trace_;
  std::vector<OpRecord> clean_;
  std::string clean_out_;
  int clean_status_ = 0;
  size_t replaced_at_ = SIZE_MAX;
  size_t placed_at_ = SIZE_MAX;
  int reported_ = 0;

  // A run that ends at operation `k` after the text's one name is beside
  // the message and before it took the message's place leaves the text
  // waiting there, under its staging name.
  bool WaitsBesideTheMessage(size_t k) const { return k > placed_at_ && k <= replaced_at_; }
};

TEST_P(FaultInjectionTest, EveryFailureEndsTheRunWithItsCodeAndKeepsTheMessageWhole) {
  size_t tried = 0;
  for (size_t k = 1; k <= clean_.size(); ++k) {
    const OpRecord& op = clean_[k - 1];
    for (int code : PlausibleCodes(op, kTempName)) {
      ++tried;
      Expected expected;
      if (op.op == Op::kMoveBeside && code == 17) {
        // The temporary file can have no name beside the message: the text
        // is copied over instead and the run goes on.
        expected = {clean_status_, clean_out_, true};
      } else {
        // What it had put out so far, then the failure line. A failing write
        // of standard output loses its own bytes: they are not put out.
        expected = {code, clean_out_.substr(0, op.stdout_produced) + FailureOutput(code),
                    k > replaced_at_, false, WaitsBesideTheMessage(k)};
      }
      if (!RunAndCheck({k, Fault::kFail, code}, expected,
                       Where(k, op) + " failing with " + std::to_string(code)))
        return;
    }
  }
  failures_injected += tried;
  std::cout << SettingName(GetParam()) << ": " << clean_.size() << " operations, " << tried
            << " failures injected\n";
}

// The board's network filesystem goes away at any operation and stays
// away (ENOTCONN, ESTALE and the like): the run ends with the drive's code
// and its failure line, and the message is its original or its whole text.
TEST_P(FaultInjectionTest, AFilesystemGoneAwayEndsTheRunWithCode152AndLosesNoText) {
  const int gone = dos::FailureCodeFromError(ENOTCONN);
  ASSERT_EQ(gone, 152);
  ASSERT_EQ(dos::FailureCodeFromError(ESTALE), gone);
  for (size_t k = 1; k <= clean_.size(); ++k) {
    const OpRecord& op = clean_[k - 1];
    Board board(GetParam());
    trace_.Clear();
    FaultSystem system({k, Fault::kGone, gone}, &trace_);
    Outcome r = testing_support::RunHuemarkInChild(board.invocation, &system);
    std::string problems;
    const std::string line = FailureOutput(gone);
    if (!r.exited || r.status != gone) problems += "ended " + Describe(r) + "; ";
    if (r.out.size() < line.size() || r.out.substr(r.out.size() - line.size()) != line ||
        clean_out_.compare(0, r.out.size() - line.size(), r.out, 0, r.out.size() - line.size()) !=
            0)
      problems += "the output is not the run's own up to the failure line; ";
    if (!testing_support::Exists(board.message())) {
      problems += "the message file is missing; ";
    } else {
      std::string now = testing_support::ReadFile(board.message());
      if (now != Message() && now != Colourised())
        problems += "the message is neither the original nor the whole text; ";
      if (now == Colourised() && k <= replaced_at_)
        problems += "the message was replaced after all; ";
      if (now == Message() && k > replaced_at_) problems += "the replacement was undone; ";
    }
    if (!problems.empty()) {
      ADD_FAILURE() << "gone from " << Where(k, op) << ": " << problems;
      if (++reported_ >= 10) return;
    }
  }
  std::cout << SettingName(GetParam()) << ": the filesystem gone at each of " << clean_.size()
            << " operations\n";
}

TEST_P(FaultInjectionTest, ACrashAtAnyOperationLeavesTheOriginalOrTheWholeText) {
  for (size_t k = 1; k <= clean_.size(); ++k) {
    const OpRecord& op = clean_[k - 1];
    // Nothing is cleaned up: what was buffered is lost, and a copy in
    // progress stays where it was.
    Expected expected{kCrashStatus, clean_out_.substr(0, op.stdout_written), k > replaced_at_,
                      true};
    if (!RunAndCheck({k, Fault::kCrash, 0}, expected, "crash at " + Where(k, op))) return;
  }
  crashes_injected += clean_.size();
  std::cout << SettingName(GetParam()) << ": " << clean_.size() << " crash points\n";
}

TEST_P(FaultInjectionTest, ABreakSignalAtAnyOperationEndsWithStatus255AndNoFailureLine) {
  size_t sent = 0;
  for (size_t k = 1; k <= clean_.size(); ++k) {
    const OpRecord& op = clean_[k - 1];
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      ++sent;
      Expected expected{255, clean_out_.substr(0, op.stdout_produced), k > replaced_at_, false,
                        WaitsBesideTheMessage(k)};
      if (!RunAndCheck({k, Fault::kSignal, signal}, expected,
                       std::string(strsignal(signal)) + " at " + Where(k, op)))
        return;
    }
  }
  signals_sent += sent;
  std::cout << SettingName(GetParam()) << ": " << sent << " break signals\n";
}

INSTANTIATE_TEST_SUITE_P(Runs, FaultInjectionTest,
                         ::testing::Values(Setting::kNormal, Setting::kSettingsFromStdin,
                                           Setting::kTaglinesMissing, Setting::kChainOnPath,
                                           Setting::kMessageOnOtherFilesystem),
                         [](const auto& info) { return std::string(SettingName(info.param)); });

}  // namespace
}  // namespace reliability
