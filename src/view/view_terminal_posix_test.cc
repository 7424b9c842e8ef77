// Runs huemark-view in a real terminal (a tmux pane) and checks the colours
// the terminal ends up showing, cell by cell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_run.h"
#include "support/temp_dir.h"
#include "support/view_fixture.h"
#include "view/sgr_model.h"

namespace view {
namespace {

using testing_support::FindOnPath;
using testing_support::HuemarkViewBinary;
using testing_support::kFixture;
using testing_support::Outcome;
using testing_support::RunTool;
using testing_support::TempDir;

constexpr std::string_view kEndMarker = "HUEMARK-VIEW-DONE";

std::string ShellQuote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// One tmux server of our own, on its own socket, gone with this object.
class TmuxServer {
 public:
  TmuxServer(std::string tmux, std::string socket) : tmux_(std::move(tmux)), socket_(socket) {}
  ~TmuxServer() { Run({"kill-server"}); }
  TmuxServer(const TmuxServer&) = delete;
  TmuxServer& operator=(const TmuxServer&) = delete;

  Outcome Run(std::vector<std::string> args) const {
    args.insert(args.begin(), {tmux_, "-u", "-f", "/dev/null", "-L", socket_});
    return RunTool(args, {}, std::chrono::seconds(5));
  }

 private:
  std::string tmux_;
  std::string socket_;
};

struct Cell {
  std::string text;  // one character, UTF-8
  CellStyle style;
};
using Screen = std::vector<std::vector<Cell>>;

// Reads `capture-pane -p -e` output: text with SGR sequences that change the
// style from the previous cell on, across line ends too.
Screen ParseCapture(std::string_view captured) {
  Screen screen(1);
  SgrModel model;
  size_t i = 0;
  while (i < captured.size()) {
    unsigned char c = static_cast<unsigned char>(captured[i]);
    if (c == '\x1b') {
      size_t end = i + 1;
      if (end < captured.size() && captured[end] == '[') {
        ++end;
        while (end < captured.size() && (captured[end] < 0x40 || captured[end] > 0x7E)) ++end;
        if (end < captured.size() && captured[end] == 'm') {
          model.Apply(captured.substr(i + 2, end - i - 2));
        }
      }
      i = end + 1;
    } else if (c == '\n') {
      screen.emplace_back();
      ++i;
    } else {
      size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      screen.back().push_back(Cell{std::string(captured.substr(i, length)), model.style()});
      i += length;
    }
  }
  return screen;
}

std::vector<std::string> SplitUtf8(std::string_view text) {
  std::vector<std::string> chars;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    chars.emplace_back(text.substr(i, length));
    i += length;
  }
  return chars;
}

// The cells showing `text`, at its first place on the screen.
std::optional<std::vector<Cell>> FindText(const Screen& screen, std::string_view text) {
  std::vector<std::string> wanted = SplitUtf8(text);
  for (const std::vector<Cell>& row : screen) {
    for (size_t start = 0; start + wanted.size() <= row.size(); ++start) {
      bool match = true;
      for (size_t k = 0; k < wanted.size() && match; ++k) match = row[start + k].text == wanted[k];
      if (match) return std::vector<Cell>(row.begin() + start, row.begin() + start + wanted.size());
    }
  }
  return std::nullopt;
}

std::string ScreenText(const Screen& screen) {
  std::string out;
  for (const auto& row : screen) {
    for (const Cell& cell : row) out += cell.text;
    out += '\n';
  }
  return out;
}

// The cells of `part`, found inside the first `context` on the screen, must
// all have `style`.
struct CellCheck {
  std::string context;
  std::string part;
  CellStyle style;
};

struct TerminalCase {
  const char* name;
  std::string palette_file;  // empty: default palette
  std::vector<CellCheck> checks;
};

// The fixture, and a line of CP437 characters in colour 4 ending in a
// blinking colour 6.
const std::string kMessage = std::string(kFixture) +
                             "\x03"
                             "4\xDB\xDB Box \xC9\xCD\xBB\x03"
                             "6!\r\n";

const std::string kBoxLine = "\u2588\u2588 Box \u2554\u2550\u2557!";
const std::string kEnd(kEndMarker);

CellStyle Style(int fg, int bg, bool bold = false, bool blink = false) {
  return CellStyle{fg, bg, bold, blink};
}

// What a pane showed after huemark-view ran in it.
struct Pane {
  std::string plain;    // capture-pane -p
  std::string escaped;  // capture-pane -p -e
  std::string title;    // #{pane_title}
  std::string buffers;  // list-buffers: what the pane's programs set as the clipboard
};

// Runs huemark-view on `message` in a new tmux pane `width` columns wide and
// captures the pane once the program has ended.
Pane ShowInPane(const std::string& tmux, const std::string& bin, TempDir& dir,
                const std::string& message, const std::vector<std::string>& args, int width,
                int case_number) {
  Pane pane;
  // Keep the server's socket in our own directory, away from any other tmux.
  setenv("TMUX_TMPDIR", dir.path().c_str(), 1);
  unsetenv("TMUX");
  setenv("LC_ALL", "C.UTF-8", 1);
  std::string command = ShellQuote(bin);
  for (const std::string& arg : args) {
    command += ' ';
    command += ShellQuote(arg);
  }
  command += ' ';
  command += ShellQuote(dir.Write("message.msg", message));
  command += "; printf '%s\\n' ";
  command += kEndMarker;
  command += "; exec sleep 30";

  std::string socket =
      "huemark-view-" + std::to_string(getpid()) + "-" + std::to_string(case_number);
  TmuxServer server(tmux, socket);
  // The server starts with a session that keeps it up while the clipboard
  // option is set: a program in a pane may then set tmux's clipboard.
  Outcome started = server.Run({"new-session", "-d", "-s", "idle", "sleep 30"});
  EXPECT_EQ(started.status, 0) << started.err;
  server.Run({"set-option", "-g", "set-clipboard", "on"});
  started = server.Run({"new-session", "-d", "-s", "view", "-x", std::to_string(width), "-y", "30",
                        "sh", "-c", command});
  EXPECT_EQ(started.status, 0) << started.err;
  if (started.status != 0) return pane;

  bool done = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    Outcome plain = server.Run({"capture-pane", "-p", "-t", "view"});
    done = plain.status == 0 && plain.out.find(kEndMarker) != std::string::npos;
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(done) << "the pane never showed " << kEndMarker;
  pane.plain = server.Run({"capture-pane", "-p", "-t", "view"}).out;
  Outcome escaped = server.Run({"capture-pane", "-p", "-e", "-t", "view"});
  EXPECT_EQ(escaped.status, 0) << escaped.err;
  pane.escaped = escaped.out;
  pane.title = server.Run({"display-message", "-p", "-t", "view", "#{pane_title}"}).out;
  pane.buffers = server.Run({"list-buffers"}).out;
  return pane;
}

TEST(ViewTerminalTest, TerminalShowsPaletteColours) {
  std::optional<std::string> tmux = FindOnPath("tmux");
  if (!tmux) GTEST_SKIP() << "tmux is not installed; skipping the real-terminal test";
  std::string bin = HuemarkViewBinary();
  ASSERT_FALSE(bin.empty()) << "huemark-view is not built";

  const TerminalCase cases[] = {
      {"default palette",
       "",
       {
           {"Hi you", "Hi ", Style(kGrey, kBlack)},
           {"Hi you", "you", Style(kYellow, kBlack, true)},
           {"[ok]", "[ok]", Style(kGrey, kBlack)},
           {"<[A tagline]>", "<", Style(kMagenta, kBlack)},
           {"<[A tagline]>", "[", Style(kBrightBlue, kBlack, true)},
           {"<[A tagline]>", "A tagline", Style(kGreen, kBlack)},
           {"<[A tagline]>", "]", Style(kBrightBlue, kBlack, true)},
           {"<[A tagline]>", ">", Style(kMagenta, kBlack)},
           {kBoxLine, "\u2588\u2588 Box \u2554\u2550\u2557", Style(kWhite, kBlue, true)},
           {kBoxLine, "!", Style(kBrightRed, kBlack, true, true)},
           {kEnd, kEnd, Style(kGrey, kBlack)},  // the closing reset
       }},
      {"palette file",
       "# test board\n5 1;32\n4 0;43;30\n",
       {
           {"Hi you", "Hi ", Style(kGrey, kBlack)},
           {"Hi you", "you", Style(kYellow, kBlack, true)},
           {"<[A tagline]>", "A tagline", Style(kBrightGreen, kBlack, true)},
           {kBoxLine, "\u2588\u2588 Box \u2554\u2550\u2557", Style(kBlack, kBrown)},
           {kEnd, kEnd, Style(kGrey, kBlack)},
       }},
  };

  int case_number = 0;
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> args;
    if (!c.palette_file.empty()) {
      args.push_back("--palette");
      args.push_back(dir.Write("board.pal", c.palette_file));
    }
    Pane pane;
    ASSERT_NO_FATAL_FAILURE(pane = ShowInPane(*tmux, bin, dir, kMessage, args, 100, case_number++));
    Screen screen = ParseCapture(pane.escaped);

    for (const CellCheck& check : c.checks) {
      SCOPED_TRACE(check.context + " / " + check.part);
      std::optional<std::vector<Cell>> context = FindText(screen, check.context);
      ASSERT_TRUE(context.has_value()) << "not on screen:\n" << ScreenText(screen);
      std::optional<std::vector<Cell>> cells = FindText(Screen{*context}, check.part);
      ASSERT_TRUE(cells.has_value());
      for (const Cell& cell : *cells) {
        EXPECT_EQ(cell.style.foreground, check.style.foreground) << cell.text;
        EXPECT_EQ(cell.style.background, check.style.background) << cell.text;
        EXPECT_EQ(cell.style.bold, check.style.bold) << cell.text;
        EXPECT_EQ(cell.style.blink, check.style.blink) << cell.text;
      }
    }
  }
}

}  // namespace
}  // namespace view

namespace view {
namespace {

// The screens on a terminal that defers the wrap (tmux, as xterm)
// exactly as wide as the caller's screen and wider: a full row then CR LF
// leaves one blank row, CR overwrites, controls are pictures; and what a
// caller's message holds for the sysop's terminal (a reset, a title, the
// clipboard) does nothing to it.
TEST(ViewTerminalTest, PaneShowsTheCallersScreenAndObeysNoControlOfIt) {
  std::optional<std::string> tmux = FindOnPath("tmux");
  if (!tmux) GTEST_SKIP() << "tmux is not installed; skipping the real-terminal test";
  std::string bin = HuemarkViewBinary();
  ASSERT_FALSE(bin.empty()) << "huemark-view is not built";

  const std::string full(80, '=');
  const std::string message = "first\r\n" + full + "\r\nnext\r\nabcdef\rXY\r\n" +
                              "\x01\x0B\x7F\x1b]2;OWNED\x07\x1b]52;c;T1dORUQ=\x07\x1b" +
                              "c\x1bP+q544e\x1b\\\r\nlast\r\n";
  const std::string expected = "first\n" + full + "\n\nnext\nXYcdef\n" +
                               "\u263A\u2642\u2302\u2190]2;OWNED\u2190]52;c;T1dORUQ=\u2190" +
                               "c\u2190P+q544e\u2190\\\nlast\n" + std::string(kEndMarker) + "\n";
  int case_number = 100;
  for (int width : {80, 100}) {
    SCOPED_TRACE(std::to_string(width) + " columns");
    TempDir dir;
    Pane pane;
    ASSERT_NO_FATAL_FAILURE(pane = ShowInPane(*tmux, bin, dir, message, {}, width, case_number++));
    // capture-pane leaves out the blanks at the ends of rows and the pane's
    // empty rows below.
    std::string shown = pane.plain;
    while (shown.ends_with("\n\n")) shown.pop_back();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(pane.title.find("OWNED"), std::string::npos) << pane.title;
    EXPECT_EQ(pane.buffers, "") << "the message set the clipboard";
  }
}

}  // namespace
}  // namespace view
