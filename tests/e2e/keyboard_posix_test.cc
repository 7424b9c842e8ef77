// The caller at a real terminal: the taglines notice waits for Enter, and
// Enter ends the wait. Runs the program in a tmux pane.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/board.h"

namespace e2e {
namespace {

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

TEST_F(BoardTest, EnterAtARealTerminalEndsTheTaglinesNotice) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  Write("input.msg", "m");
  unlink(Path("Taglines.Txt").c_str());
  // The server's socket in the board's scratch directory, which goes with
  // the test, away from any other tmux.
  std::string tmux = "tmux -S '" + Path("tmux.sock") + "' ";
  Write("run.sh",
        HuemarkBinary() + " input.msg settings.txt\necho $? > status.txt\nsleep 30\n");
  ASSERT_EQ(
      std::system(
          (tmux + "new-session -d -x 100 -y 20 -c '" + dir_.path() + "' 'sh run.sh'").c_str()),
      0);
  bool prompted = WaitFor(
      [&] { return Shell(tmux + "capture-pane -p").find("[Press Enter]") != std::string::npos; });
  EXPECT_TRUE(prompted) << Shell(tmux + "capture-pane -p");
  EXPECT_FALSE(Has("status.txt")) << "ended before Enter";
  EXPECT_EQ(std::system((tmux + "send-keys Enter").c_str()), 0);
  EXPECT_TRUE(WaitFor([&] { return Has("status.txt") && !Read("status.txt").empty(); }));
  // The server may be gone already, with the run's one session.
  [[maybe_unused]] int killed = std::system((tmux + "kill-server 2>/dev/null").c_str());
  ASSERT_TRUE(Has("status.txt"));
  EXPECT_EQ(Read("status.txt"), "3\n");
  EXPECT_EQ(Read("input.msg"), "m");
}

}  // namespace
}  // namespace e2e
