// Several nodes of a board running the program at once in one directory:
// they all write the same temporary file, so the program takes turns on a
// lock of the current directory. Each message must come out as its own
// colourised text, whatever the others did meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#include "dos/system.h"
#include "run_results.h"
#include "support/built_program.h"
#include "support/child_run.h"

namespace reliability {
namespace {

const std::string kTagline = "Shared tagline";

class ConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::WriteFile(dir_ / "settings.txt", "2\r\n6\r\n.\r\n");
    testing_support::WriteFile(dir_ / "Taglines.Txt", kTagline + "\r\n");
    testing_support::WriteFile(dir_ / "chain.txt", "1\r\n2\r\nNode Caller\r\n");
  }

  std::string Expected(const std::string& message) const {
    return ColourisedWithTagline(message, "\0032", "\0036", kTagline);
  }

  Outcome Run(const std::string& message_name) const {
    Invocation in;
    in.cwd = dir_.path();
    in.args = {message_name, "settings.txt"};
    return testing_support::RunBinary(testing_support::BuiltProgram("huemark"), in);
  }

  // Takes the directory's lock as another node's run does; -1 when it
  // cannot.
  int HoldLock() const {
    int fd = open((dir_ / kLockName).c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  TempDir dir_;
};

TEST_F(ConcurrencyTest, EightRunsAtOnceEachGetTheirOwnMessageBack) {
  constexpr int kRuns = 8;
  std::vector<std::string> names, messages;
  for (int i = 0; i < kRuns; ++i) {
    names.push_back("node" + std::to_string(i + 1) + ".input.msg");
    // A different size for each, so no two runs end together by chance.
    messages.push_back(
        testing_support::Message((3u << 20) + static_cast<size_t>(i) * 77777u, 100u + i));
    testing_support::WriteFile(dir_ / names.back(), messages.back());
  }
  std::vector<Outcome> outcomes(kRuns);
  std::vector<std::thread> nodes;
  for (int i = 0; i < kRuns; ++i) nodes.emplace_back([&, i] { outcomes[i] = Run(names[i]); });
  for (std::thread& node : nodes) node.join();

  for (int i = 0; i < kRuns; ++i) {
    const Outcome& r = outcomes[i];
    EXPECT_TRUE(r.exited && r.status == 0) << names[i] << ": " << Describe(r);
    EXPECT_EQ(r.out, kBanner + Thanks("Node Caller")) << names[i];
    std::string now = ReadFile(dir_ / names[i]);
    EXPECT_TRUE(now == Expected(messages[i]))
        << names[i] << " holds " << now.size() << " bytes, not its own colourised text";
  }
  EXPECT_FALSE(testing_support::Exists(dir_ / kTempName));
  std::set<std::string> board = {"settings.txt", "Taglines.Txt", "chain.txt", kLockName};
  board.insert(names.begin(), names.end());
  EXPECT_EQ(StrayFiles(dir_.path(), board), "");
  std::cout << "concurrency: " << kRuns << " runs at once in one directory\n";
}

TEST_F(ConcurrencyTest, ARunWaitsForTheDirectoryLockBeforeTouchingTheTemporaryFile) {
  const std::string message = testing_support::Message(1000, 5);
  testing_support::WriteFile(dir_ / "input.msg", message);
  // Another node holds the directory.
  int lock = HoldLock();
  ASSERT_GE(lock, 0);
  Outcome r;
  std::thread node([&] { r = Run("input.msg"); });
  // However long this takes, a run that honours the lock cannot have
  // started on the temporary file.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(testing_support::Exists(dir_ / kTempName));
  EXPECT_EQ(ReadFile(dir_ / "input.msg"), message);
  close(lock);
  node.join();
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(ReadFile(dir_ / "input.msg"), Expected(message));
}

TEST_F(ConcurrencyTest, ANodeWaitingForTheLockStillEndsAtABreakWithNothingTouched) {
  const std::string message = testing_support::Message(1000, 6);
  testing_support::WriteFile(dir_ / "input.msg", message);
  int lock = HoldLock();
  ASSERT_GE(lock, 0);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    Invocation in;
    in.cwd = dir_.path();
    in.args = {"input.msg", "settings.txt"};
    in.signal_after = std::chrono::milliseconds(200);
    in.signal = signal;
    // The lock is held throughout, so the run cannot get past it.
    Outcome r = testing_support::RunBinary(testing_support::BuiltProgram("huemark"), in);
    if (r.exited) {
      EXPECT_EQ(r.status, 255) << strsignal(signal) << ": " << Describe(r);
      EXPECT_EQ(r.out, kBanner) << strsignal(signal);
    } else {
      // It had not even set up its handlers.
      EXPECT_EQ(r.term_signal, signal) << Describe(r);
    }
    EXPECT_EQ(ReadFile(dir_ / "input.msg"), message) << strsignal(signal);
    EXPECT_FALSE(testing_support::Exists(dir_ / kTempName)) << strsignal(signal);
  }
  close(lock);
}

// The program started by hand, with pipes for its standard input and
// output, for a test that talks to it while it runs.
class Node {
 public:
  Node(const std::string& cwd, std::vector<std::string> args) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    args.insert(args.begin(), testing_support::BuiltProgram("huemark"));
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    char* envp[] = {nullptr};
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      if (chdir(cwd.c_str()) != 0) _exit(126);
      execve(argv[0], argv.data(), envp);
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Node() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    close(stdin_);
    close(stdout_);
  }

  // Reads standard output until it ends with `text`; false when the
  // program ended first.
  bool ReadUntil(const std::string& text) {
    char buffer[256];
    while (out_.size() < text.size() ||
           out_.compare(out_.size() - text.size(), text.size(), text)) {
      ssize_t n = read(stdout_, buffer, sizeof buffer);
      if (n <= 0) return false;
      out_.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(stdin_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // The exit status, or -1 when it did not exit.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  std::string out_;
};

TEST_F(ConcurrencyTest, ARunStoppedForMissingTaglinesLetsTheNextNodeOnWhileItWaits) {
  testing_support::MakeDir(dir_ / "node1");
  testing_support::WriteFile(dir_ / "node1/settings.txt", "2\r\n6\r\nnowhere\r\n");
  testing_support::WriteFile(dir_ / "node1/input.msg", "first");
  unlink((dir_ / "Taglines.Txt").c_str());
  testing_support::MakeDir(dir_ / "tags");
  testing_support::WriteFile(dir_ / "tags/Taglines.Txt", kTagline + "\r\n");
  testing_support::WriteFile(dir_ / "node2.settings", "2\r\n6\r\n" + (dir_ / "tags") + "\r\n");
  testing_support::WriteFile(dir_ / "input.msg", "second");

  // The caller on node 1 is told about the missing taglines and has not
  // pressed Enter yet.
  Node node1(dir_.path(), {"node1/input.msg", "node1/settings.txt"});
  ASSERT_TRUE(node1.ReadUntil("[Press Enter]"));
  // Node 2 meanwhile; it would wait for good if node 1 still held the lock.
  Invocation in;
  in.cwd = dir_.path();
  in.args = {"input.msg", "node2.settings"};
  in.timeout = std::chrono::seconds(30);
  Outcome r = testing_support::RunBinary(testing_support::BuiltProgram("huemark"), in);
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(ReadFile(dir_ / "input.msg"), Expected("second"));
  node1.Type("\r\n");
  EXPECT_EQ(node1.Wait(), 3);
  EXPECT_EQ(ReadFile(dir_ / "node1/input.msg"), "first");
}

TEST_F(ConcurrencyTest, ANodeWaitingForItsSettingsAtTheKeyboardHoldsNoOtherNodeUp) {
  testing_support::MakeDir(dir_ / "node1");
  testing_support::WriteFile(dir_ / "node1/input.msg", "first");
  testing_support::WriteFile(dir_ / "input.msg", "second");

  // Node 1 has no settings file: it reads them from its standard input,
  // where nobody types. Its banner comes out as it starts to wait.
  Node node1(dir_.path(), {"node1/input.msg"});
  ASSERT_TRUE(node1.ReadUntil(kBanner));
  // Node 2 meanwhile, in the same directory: it would wait for good if
  // node 1 held the lock while waiting.
  Invocation in;
  in.cwd = dir_.path();
  in.args = {"input.msg", "settings.txt"};
  in.timeout = std::chrono::seconds(30);
  Outcome r = testing_support::RunBinary(testing_support::BuiltProgram("huemark"), in);
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks("Node Caller"));
  EXPECT_EQ(ReadFile(dir_ / "input.msg"), Expected("second"));
  EXPECT_EQ(ReadFile(dir_ / "node1/input.msg"), "first");
  EXPECT_FALSE(testing_support::Exists(dir_ / kTempName));
  // Then the settings come, and node 1 finishes too.
  node1.Type("2\r\n6\r\n.\r\n");
  EXPECT_TRUE(node1.ReadUntil(Thanks("Node Caller")));
  EXPECT_EQ(node1.Wait(), 0);
  EXPECT_EQ(ReadFile(dir_ / "node1/input.msg"), Expected("first"));
  EXPECT_EQ(StrayFiles(dir_.path(), {"settings.txt", "Taglines.Txt", "chain.txt", kLockName,
                                     "input.msg", "node1/input.msg"}),
            "");
}

// A run held at its chain file: the first time it looks for it, it says so
// through `arrived` and waits until a byte comes through `go`. It runs in
// a forked child, the pipes shared with the test.
class HeldAtTheChainFile : public dos::SystemWrapper {
 public:
  HeldAtTheChainFile(int arrived, int go)
      : SystemWrapper(&dos::OperatingSystem()), arrived_(arrived), go_(go) {}

  bool IsFile(const std::string& path) override {
    Hold(path);
    return SystemWrapper::IsFile(path);
  }
  int Open(const std::string& path, dos::OpenMode mode, int* handle) override {
    Hold(path);
    return SystemWrapper::Open(path, mode, handle);
  }

 private:
  void Hold(const std::string& path) {
    if (held_ || path.size() < 9 || path.compare(path.size() - 9, 9, "chain.txt") != 0) return;
    held_ = true;
    char byte = 1;
    if (write(arrived_, &byte, 1) != 1 || read(go_, &byte, 1) != 1) _exit(98);
  }

  int arrived_;
  int go_;
  bool held_ = false;
};

// Its waits take no time and its clock moves a minute at every look: a
// node that finds the lock held has waited its minute at once, and ends
// with code 5.
class NoWaiting : public dos::SystemWrapper {
 public:
  NoWaiting() : SystemWrapper(&dos::OperatingSystem()) {}
  void Sleep(uint32_t) override {}
  uint64_t MonotonicMilliseconds() override { return now_ += 60 * 1000; }

 private:
  uint64_t now_ = 0;
};

TEST_F(ConcurrencyTest, ANodeFinishesWhileAnotherIsHeldAtItsChainFile) {
  testing_support::MakeDir(dir_ / "node1");
  testing_support::WriteFile(dir_ / "node1/input.msg", "first");
  testing_support::WriteFile(dir_ / "input.msg", "second");
  int arrived[2], go[2];
  ASSERT_EQ(pipe2(arrived, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);

  // Node 1 has replaced its message and is looking for its chain file,
  // which takes as long as the test wants.
  HeldAtTheChainFile held(arrived[1], go[0]);
  Outcome first;
  std::thread node1([&] {
    Invocation in;
    in.cwd = dir_.path();
    in.args = {"node1/input.msg", "settings.txt"};
    first = testing_support::RunHuemarkInChild(in, &held);
  });
  struct pollfd wait_for = {arrived[0], POLLIN, 0};
  char byte = 0;
  bool at_chain = poll(&wait_for, 1, 20000) == 1 && read(arrived[0], &byte, 1) == 1;
  EXPECT_TRUE(at_chain) << "node 1 never came to its chain file";
  if (at_chain) {
    EXPECT_EQ(ReadFile(dir_ / "node1/input.msg"), Expected("first"));
    // Node 2 in the same directory meanwhile: it finds the lock free.
    NoWaiting no_waiting;
    Invocation in;
    in.cwd = dir_.path();
    in.args = {"input.msg", "settings.txt"};
    Outcome second = testing_support::RunHuemarkInChild(in, &no_waiting);
    EXPECT_TRUE(second.exited && second.status == 0) << Describe(second);
    EXPECT_EQ(second.out, kBanner + Thanks("Node Caller"));
    EXPECT_EQ(ReadFile(dir_ / "input.msg"), Expected("second"));
  }
  // Node 1 goes on and ends as usual.
  EXPECT_EQ(write(go[1], &byte, 1), 1);
  node1.join();
  EXPECT_TRUE(first.exited && first.status == 0) << Describe(first);
  EXPECT_EQ(first.out, kBanner + Thanks("Node Caller"));
  for (int fd : {arrived[0], arrived[1], go[0], go[1]}) close(fd);
}

}  // namespace
}  // namespace reliability
