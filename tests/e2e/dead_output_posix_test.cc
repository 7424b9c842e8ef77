// A standard output that cannot take the program's texts (a full device, a
// pipe whose reader has gone) ends the run with its code before any file is
// opened: the banner is passed on first. A board that retries a failed post
// then never colourises a message twice. An output that works gets exactly
// what it always got.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "support/board.h"

namespace e2e {
namespace {

const std::string kMessage = "Hi |14you\r\n";
const std::string kReplaced = "\0030Hi \x1b[0;1;33myou\r\0030\n\0030" + Framed("5", "Only tagline");

// The exit status of the program run in `dir` with `out` as its standard
// output (and the null device as its input); -1 when it did not exit.
int RunWithOutput(const std::string& dir, int out) {
  std::string binary = HuemarkBinary();
  std::vector<std::string> args = {binary, "input.msg", "settings.txt"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  char* envp[] = {nullptr};
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DeadOutputTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Write("input.msg", kMessage);
  }
};

TEST_F(DeadOutputTest, AnOutputThatFailsEndsTheRunWithItsCodeBeforeAnyFileIsTouched) {
  struct Case {
    const char* what;
    std::function<int()> open_output;  // the descriptor for standard output
    int status;
  } cases[] = {
      {"a full device", [] { return open("/dev/full", O_WRONLY | O_CLOEXEC); }, 101},
      {"a pipe nobody reads",
       [] {
         int ends[2];
         if (pipe2(ends, O_CLOEXEC) != 0) return -1;
         close(ends[0]);
         return ends[1];
       },
       162},
  };
  auto before = Files();
  for (const Case& c : cases) {
    int out = c.open_output();
    ASSERT_GE(out, 0) << c.what;
    int status = RunWithOutput(dir_.path(), out);
    close(out);
    EXPECT_EQ(status, c.status) << c.what;
    // Not even the lock or the temporary file was made.
    EXPECT_EQ(Files(), before) << c.what;
  }
}

TEST_F(DeadOutputTest, AnOutputThatWorksGetsTheTextsAsAlways) {
  // A device that takes everything: each write passed on, all of it taken.
  int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null_device, 0);
  EXPECT_EQ(RunWithOutput(dir_.path(), null_device), 0);
  close(null_device);
  EXPECT_EQ(Read("input.msg"), kReplaced);
  // A file: the same bytes as through the test's pipe.
  Write("input.msg", kMessage);
  testing_support::TempDir elsewhere;
  int file = open((elsewhere / "out").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  EXPECT_EQ(RunWithOutput(dir_.path(), file), 0);
  close(file);
  EXPECT_EQ(testing_support::ReadFile(elsewhere / "out"), kBanner + Thanks("Jane Caller"));
  EXPECT_EQ(Read("input.msg"), kReplaced);
}

}  // namespace
}  // namespace e2e
