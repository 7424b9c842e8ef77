// huemark-check where a sysop's tool could hang, grow without end or die
// of a signal: FIFOs and devices in the place of the board's files, files
// far larger than they should be, a reader that goes away, and a terminal
// that its lines must fit.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>

#include "support/board.h"
#include "support/built_program.h"

namespace check {
namespace {

using e2e::Describe;
using e2e::Invocation;
using e2e::Outcome;

class CheckStreamsTest : public e2e::BoardTest {
 public:
  using BoardTest::Path;
  using BoardTest::Write;

 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Write("input.msg", "Hi\r\n");
  }
  // The check, given at most `seconds` to end.
  Outcome Check(std::vector<std::string> args, int seconds = 20) {
    Invocation in;
    in.cwd = dir_.path();
    in.args = std::move(args);
    in.timeout = std::chrono::seconds(seconds);
    return testing_support::RunBinary(testing_support::BuiltProgram("huemark-check"), in);
  }
};

// A FIFO that a writer holds open and never writes: a read of it waits for
// ever. The check must name it without reading it.
class HeldFifo {
 public:
  explicit HeldFifo(const std::string& path) {
    std::remove(path.c_str());
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK);
    EXPECT_GE(fd_, 0) << path;
  }
  ~HeldFifo() {
    if (fd_ >= 0) close(fd_);
  }
  HeldFifo(const HeldFifo&) = delete;
  HeldFifo& operator=(const HeldFifo&) = delete;

 private:
  int fd_ = -1;
};

TEST_F(CheckStreamsTest, NamesAFifoOrDeviceAndNeverWaitsOnIt) {
  struct Case {
    const char* name;
    std::function<void(CheckStreamsTest&, std::unique_ptr<HeldFifo>&)> build;
    std::vector<std::string> args;
    std::string expected;
  };
  auto fifo = [](const char* file) {
    return [file](CheckStreamsTest& t, std::unique_ptr<HeldFifo>& held) {
      held = std::make_unique<HeldFifo>(t.Path(file));
    };
  };
  const Case cases[] = {
      {"settings from a FIFO",
       fifo("settings.txt"),
       {"settings.txt"},
       "problem: the settings file settings.txt is no plain file (a FIFO, a device or a socket): a "
       "run reads its settings from it, waiting as long as nothing comes"},
      {"settings from a device that never ends a line",
       [](CheckStreamsTest&, auto&) {},
       {"/dev/zero"},
       "problem: the settings file /dev/zero is no plain file"},
      {"taglines from a FIFO",
       fifo("Taglines.Txt"),
       {"settings.txt"},
       "problem: the taglines file Taglines.Txt is no plain file (a FIFO, a device or a socket): a "
       "run finds nothing in it to pick, so every post ends with an empty frame"},
      {"a chain file that is a FIFO",
       fifo("chain.txt"),
       {"settings.txt"},
       "problem: the chain file chain.txt is no plain file (a FIFO, a device or a socket): a run "
       "reads the caller's name from it after the message has been replaced"},
      {"a chain file that leads to a device",
       [](CheckStreamsTest& t, auto&) {
         std::remove(t.Path("chain.txt").c_str());
         ASSERT_EQ(symlink("/dev/zero", t.Path("chain.txt").c_str()), 0);
       },
       {"settings.txt"},
       "problem: the chain file chain.txt is no plain file"},
      {"a message that is a FIFO",
       fifo("input.msg"),
       {"settings.txt", "input.msg"},
       "problem: the message input.msg is no plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    std::unique_ptr<HeldFifo> held;
    c.build(*this, held);
    Outcome r = Check(c.args);
    ASSERT_TRUE(r.exited) << Describe(r);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
  }
}

// What a run keeps in memory, the check keeps too: a settings file and a
// message of gigabytes (sparse, so they take no disk) are looked at in
// pieces.
TEST_F(CheckStreamsTest, HugeFilesAreCheckedInLittleMemory) {
  constexpr off_t kMessageSize = off_t{4} << 30;
  constexpr off_t kSettingsSize = off_t{1} << 30;
  Write("settings.txt", "0\r\n5\r\n.\r\n");
  Write("input.msg", "Hi\r\n");
  if (truncate(Path("input.msg").c_str(), kMessageSize) != 0 ||
      truncate(Path("settings.txt").c_str(), kSettingsSize) != 0)
    GTEST_SKIP() << "this filesystem makes no sparse files of 4 GiB: " << std::strerror(errno);
  Outcome r = Check({"settings.txt", "input.msg"}, 120);
  ASSERT_TRUE(r.exited) << Describe(r);
  EXPECT_EQ(r.status, 0) << r.out.substr(0, 2000);
  EXPECT_NE(r.out.find("warning: the settings file settings.txt is over 1 MiB, far more than three "
                       "lines: only its start is checked"),
            std::string::npos)
      << r.out.substr(0, 2000);
  EXPECT_NE(r.out.find("warning: the message does not end with CR LF"), std::string::npos);
  // The message's first 64 KiB are shown (no line end after its first line).
  EXPECT_NE(r.out.find("\n[... " + std::to_string(kMessageSize - 4) +
                       " more bytes of the message, not shown here ...]\n"),
            std::string::npos)
      << r.out.substr(r.out.size() - std::min<size_t>(r.out.size(), 400));
  struct rusage usage;
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "KiB at most in one child";
}

// A reader that has gone (`huemark-check ... | head -1` after head ended):
// the check ends with status 1, as for any output it could not write,
// never by a signal.
TEST_F(CheckStreamsTest, AClosedPipeEndsItWithStatus1) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  const std::string check = testing_support::BuiltProgram("huemark-check");
  if (pid == 0) {
    // Whatever this test process does with SIGPIPE, the check starts with
    // the default, which ends a process.
    signal(SIGPIPE, SIG_DFL);
    dup2(fds[1], 1);
    if (chdir(dir_.path().c_str()) != 0) _exit(120);
    execl(check.c_str(), check.c_str(), "settings.txt", static_cast<char*>(nullptr));
    _exit(121);
  }
  close(fds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// The check on a terminal `columns` wide, as the sysop sees it (without
// the terminal's CR in front of each LF).
std::string OnATerminal(const std::string& dir, const std::vector<std::string>& args,
                        unsigned short columns) {
  struct winsize size = {};
  size.ws_row = 50;
  size.ws_col = columns;
  int master = -1;
  const std::string check = testing_support::BuiltProgram("huemark-check");
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return "forkpty failed";
  if (pid == 0) {
    std::vector<char*> argv = {const_cast<char*>(check.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (chdir(dir.c_str()) != 0) _exit(120);
    execv(check.c_str(), argv.data());
    _exit(121);
  }
  std::string out;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the child has closed its side
    }
  }
  close(master);
  waitpid(pid, nullptr, 0);
  std::string lines;
  for (char c : out)
    if (c != '\r') lines += c;
  return lines;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(CheckStreamsTest, OnATerminalFindingsWrapAtBlanksToItsWidth) {
  Write("settings.txt", "0\n5\n.\n");
  Outcome piped = Check({"settings.txt"});
  ASSERT_EQ(piped.status, 1) << piped.out;
  const std::string command = "printf '0\\r\\n5\\r\\n.\\r\\n' > 'settings.txt'";
  for (unsigned short columns : {60, 100}) {
    SCOPED_TRACE(columns);
    std::string shown = OnATerminal(dir_.path(), {"settings.txt"}, columns);
    // Put back together, the wrapped lines are the piped ones.
    std::string joined;
    size_t text_at = 0;  // where the text of the line being continued begins
    for (const std::string& line : Lines(shown)) {
      EXPECT_LE(line.size(), columns) << line;
      size_t indent = line.find_first_not_of(' ');
      if (indent > 0 && !joined.empty()) {
        EXPECT_EQ(indent, text_at) << line;
        joined.back() = ' ';
        joined += line.substr(indent) + "\n";
      } else {
        joined += line + "\n";
        // Under the text after the label; the sum's own lines by two.
        text_at = line.starts_with("note: ")      ? 6
                  : line.starts_with("problem: ") ? 9
                  : line.starts_with("warning: ") ? 9
                                                  : 2;
      }
      // The mend's command is never broken.
      if (line.find("printf") != std::string::npos) {
        EXPECT_NE(line.find(command), std::string::npos) << line;
      }
    }
    EXPECT_EQ(joined, piped.out);
    EXPECT_NE(shown, piped.out);
  }
}

}  // namespace
}  // namespace check
