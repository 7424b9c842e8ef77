// Runs a piece of the test's own code in a child on Windows, which cannot
// fork: the test program runs again for the one running test, with
// HUEMARK_TEST_CHILD_CALL naming which of that test's RunCodeInChild calls
// is the child's. Up to that call the re-run test goes the way it went in
// the parent (its own output thrown away, the earlier calls skipped), then
// runs the body with the parent's pipe as standard output. The scratch
// directories the test made so far are taken over, not made anew (see
// temp_dir-win32.cc), so both sides see the same files. A re-run that
// went another way (it ended before the call, or met another call first)
// says so and ends with kStrayed, and the parent fails the test with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos/console.h"
#include "support/child_run.h"
#include "support/rerun_child-win32.h"

namespace testing_support {
namespace {

const char kCallVariable[] = "HUEMARK_TEST_CHILD_CALL";
const char kSiteVariable[] = "HUEMARK_TEST_CHILD_SITE";

// The status of a re-run that did not come to its call, and the line it
// writes before it ends.
constexpr int kStrayed = 76;
const char kStrayedLine[] = "RunCodeInChild: the test run again for this child went another way: ";

// In the re-run child: the call it runs and where the parent made it, and
// a copy of its real standard output, kept aside while the test's own
// printing goes to the null device.
struct Child {
  int call = 0;
  std::string site;
  int out_fd = -1;
};

std::string SiteOf(const char* file, int line) {
  return std::string(file) + ":" + std::to_string(line);
}

// Ends the re-run that went another way, saying how on its real standard
// output.
[[noreturn]] void Strayed(int out_fd, const std::string& how) {
  std::string line = std::string(kStrayedLine) + how + "\n";
  if (out_fd >= 0) _write(out_fd, line.data(), static_cast<unsigned>(line.size()));
  ExitProcess(kStrayed);
}

Child& TheChild() {
  static Child child = [] {
    Child c;
    const char* call = std::getenv(kCallVariable);
    if (call == nullptr) return c;
    c.call = std::atoi(call);
    if (const char* site = std::getenv(kSiteVariable)) c.site = site;
    std::fflush(stdout);
    c.out_fd = _dup(1);
    int null_fd = _open("NUL", _O_WRONLY | _O_BINARY);
    if (null_fd >= 0) {
      _dup2(null_fd, 1);
      _close(null_fd);
    }
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
    return c;
  }();
  return child;
}

// Set up before main, so that the test's own output is quiet from the
// start.
[[maybe_unused]] const Child& kChild = TheChild();

// After the re-run's test has ended without coming to its call: what it
// met instead, its failures included (their text went to the null device).
class StrayWatch : public ::testing::Environment {
 public:
  void TearDown() override {
    const Child& child = TheChild();
    std::string how =
        "it ended before its call " + std::to_string(child.call) + " (at " + child.site + ")";
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    for (int i = 0; i < tests.total_test_suite_count(); ++i) {
      const ::testing::TestSuite& suite = *tests.GetTestSuite(i);
      for (int j = 0; j < suite.total_test_count(); ++j) {
        const ::testing::TestResult& result = *suite.GetTestInfo(j)->result();
        for (int k = 0; k < result.total_part_count(); ++k) {
          const ::testing::TestPartResult& part = result.GetTestPartResult(k);
          how += std::string("; ") + (part.skipped() ? "skipped" : "failed") + " at " +
                 (part.file_name() ? part.file_name() : "?") + ":" +
                 std::to_string(part.line_number()) + ": " + part.summary();
        }
      }
    }
    Strayed(child.out_fd, how);
  }
};

[[maybe_unused]] const ::testing::Environment* const kStrayWatch =
    TheChild().call != 0 ? ::testing::AddGlobalTestEnvironment(new StrayWatch) : nullptr;

std::string RunningTest() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return "";
  return std::string(test->test_suite_name()) + "." + test->name();
}

// The how-manyth call of RunCodeInChild this is in the running test.
int CallNumber() {
  static std::string test;
  static int calls = 0;
  std::string running = RunningTest();
  if (running != test) {
    test = running;
    calls = 0;
  }
  return ++calls;
}

// The test's environment, each entry as NAME=value.
std::vector<std::string> OwnEnvironment() {
  std::vector<std::string> env;
  char* block = GetEnvironmentStringsA();
  if (block == nullptr) return env;
  for (const char* p = block; *p != '\0'; p += std::strlen(p) + 1) env.emplace_back(p);
  FreeEnvironmentStringsA(block);
  return env;
}

}  // namespace

bool InRerunChild() {
  return TheChild().call != 0;
}

Outcome RunCodeInChild(const std::function<void()>& body, std::optional<std::string> stdin_bytes,
                       const char* file, int line) {
  int call = CallNumber();
  Child& child = TheChild();
  if (child.call != 0) {
    // The re-run: an earlier call was another child's; this one is ours,
    // made where the parent made it.
    if (call != child.call) return Outcome{};
    if (SiteOf(file, line) != child.site)
      Strayed(child.out_fd, "its call " + std::to_string(call) + " was at " + SiteOf(file, line) +
                                ", the parent's at " + child.site);
    std::fflush(stdout);
    _dup2(child.out_fd, 1);
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
    // Text the parent left in the console buffer is not the child's to write.
    if (dos::ConsoleIsOpen()) dos::Console().Create();
    body();
    ExitProcess(kReturned);
  }
  char self[MAX_PATH + 1];
  DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  if (length == 0 || length > MAX_PATH) return Outcome{};
  Invocation invocation;
  invocation.args = {"--gtest_filter=" + RunningTest()};
  invocation.env = OwnEnvironment();
  invocation.env.push_back(std::string(kCallVariable) + "=" + std::to_string(call));
  invocation.env.push_back(std::string(kSiteVariable) + "=" + SiteOf(file, line));
  invocation.env.push_back(TakeOverVariable());
  invocation.stdin_bytes = std::move(stdin_bytes);
  invocation.stdin_pipe = true;
  invocation.inherit_stdin = true;
  invocation.timeout = std::chrono::seconds(20);
  Outcome outcome = RunProgramProcess(std::string(self, length), invocation);
  if (size_t at = outcome.out.find(kStrayedLine);
      outcome.exited && outcome.status == kStrayed && at != std::string::npos)
    ADD_FAILURE_AT(file, line)
        << outcome.out.substr(at) << "Up to each RunCodeInChild, a test must go the same way "
        << "every time it runs: no assertion that may fail, no chance, clock or leftover file "
        << "before the call may change its way.";
  return outcome;
}

}  // namespace testing_support
