// Runs the built huemark-view as a caller of the program would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_run.h"
#include "support/temp_dir.h"
#include "support/view_fixture.h"

namespace view {
namespace {

using testing_support::HuemarkViewBinary;
using testing_support::kFixture;
using testing_support::kFixtureAnsi;
using testing_support::Outcome;
using testing_support::RunTool;
using testing_support::TempDir;

class ViewMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = HuemarkViewBinary();
    ASSERT_FALSE(bin_.empty()) << "huemark-view is not built";
  }

  Outcome Run(std::vector<std::string> args, std::string_view input = {}) {
    args.insert(args.begin(), bin_);
    Outcome r = RunTool(args, input, std::chrono::seconds(10));
#ifdef _WIN32
    // Standard error is a text stream on Windows: its lines end in CR LF.
    for (size_t at; (at = r.err.find("\r\n")) != std::string::npos;) r.err.erase(at, 1);
#endif
    return r;
  }

  std::string bin_;
  TempDir dir_;
};

TEST_F(ViewMainTest, ShowsMessageFromFileOrStandardInput) {
  std::string file = dir_.Write("fixture.msg", kFixture);
  const std::vector<std::vector<std::string>> invocations = {{file}, {"-"}, {}, {"--", file}};
  for (const auto& args : invocations) {
    SCOPED_TRACE(args.empty() ? "(no arguments)" : args.back());
    Outcome r = Run(args, kFixture);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kFixtureAnsi);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(ViewMainTest, AppliesPaletteFile) {
  std::string file = dir_.Write("fixture.msg", kFixture);
  std::string palette = dir_.Write("board.pal", "# board colours\n\n5 1;32\n3 0;44;33\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--palette", palette, file},
        std::vector<std::string>{file, "--palette=" + palette}}) {
    Outcome r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\x1b[0;1;32mA tagline"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\x1b[0;33;44m<"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\x1b[0;37mHi"), std::string::npos) << r.out;  // default kept
  }
}

TEST_F(ViewMainTest, WritesHtmlPage) {
  std::string file = dir_.Write("a&b.msg", kFixture);
  Outcome r = Run({"--html", file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("<!DOCTYPE html>")) << r.out;
  EXPECT_NE(r.out.find("a&amp;b.msg</title>"), std::string::npos);
  EXPECT_NE(r.out.find("<span style=\"color:#00aa00;background:#000000\">A tagline</span>"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.out.find('\x03'), std::string::npos);
}

TEST_F(ViewMainTest, ShowsBinaryBytesAsTheScreenDoes) {
  std::string message("\xDB\0\x1b[1m\x07\xFF\x1a", 9);
  Outcome r = Run({"-"}, message);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\x1b[0;37m\xE2\x96\x88\x1b[0;1;37m\xC2\xA0\xE2\x86\x92\n\x1b[0m");
}

TEST_F(ViewMainTest, Version) {
  Outcome r = Run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("huemark-view ") + HUEMARK_VERSION + "\n");
}

// A line of 100 characters wraps after 80 of them by default, as a caller's
// screen wraps it, at the given width with --columns, and not at all with
// --columns 0; --plain gives the same rows without colour. The 80th column
// is written with the terminal's wrap off.
TEST_F(ViewMainTest, WrapsAtTheColumnsOfACallersScreen) {
  std::string line(100, 'a');
  line.replace(80, 1, "b");
  std::string file = dir_.Write("long.msg",
                                "\x03"
                                "0" +
                                    line + "\r\nnext\r\n");
  std::string wrapped80 = line.substr(0, 80) + "\n" + line.substr(80);
  Outcome r = Run({file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "\x1b[0;37m" + line.substr(0, 79) + "\x1b[?7l" + line.substr(79, 1) +
                       "\x1b[?7h\n" + line.substr(80) + "\nnext\n\x1b[0m");
  r = Run({"--columns", "0", file});
  EXPECT_EQ(r.out, "\x1b[0;37m" + line + "\nnext\n\x1b[0m");
  r = Run({"--columns=40", "--plain", file});
  EXPECT_EQ(r.out,
            line.substr(0, 40) + "\n" + line.substr(40, 40) + "\n" + line.substr(80) + "\nnext\n");
  r = Run({"--plain", file});
  EXPECT_EQ(r.out, wrapped80 + "\nnext\n");
  r = Run({"--html", file});
  EXPECT_NE(r.out.find(wrapped80 + "\nnext"), std::string::npos) << r.out;
}

TEST_F(ViewMainTest, HelpShowsDefaultPalette) {
  Outcome r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: huemark-view"), std::string::npos);
  EXPECT_NE(r.out.find("6  0;1;5;31"), std::string::npos) << r.out;
}

struct FailureCase {
  const char* name;
  std::vector<std::string> args;  // "@pal" and "@msg" stand for files made by the test
  std::string palette;
  std::vector<std::string> stderr_parts;
};

TEST_F(ViewMainTest, FailuresExitWithStatusTwo) {
  const FailureCase cases[] = {
      {"unknown option", {"--bogus", "@msg"}, "", {"unknown option: --bogus", "usage:"}},
      {"two files", {"@msg", "@msg"}, "", {"usage:"}},
      {"palette without file", {"--palette"}, "", {"usage:"}},
      {"missing palette", {"--palette", "@nopal", "@msg"}, "", {"palette", "nopal"}},
      {"malformed palette",
       {"--palette", "@pal", "@msg"},
       "# ok\n5 0;32\n\n7 blue\n",
       {"board.pal:4:"}},
      {"repeated palette digit", {"--palette", "@pal", "@msg"}, "1 31\n1 32\n", {"board.pal:2:"}},
      {"missing message",
       {"@nomsg"},
       "",
       {"cannot read message file ", "nomsg.msg: No such file or directory\n"}},
      {"message is a directory", {"@dir"}, "", {"cannot read message file ", ": Is a directory\n"}},
      {"missing palette file",
       {"--palette", "@nopal"},
       "",
       {"cannot read palette file ", "nopal.txt: No such file or directory\n"}},
      {"bad columns", {"--columns", "wide", "@msg"}, "", {"--columns needs a number", "usage:"}},
  };
  std::string msg = dir_.Write("fixture.msg", kFixture);
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string pal = dir_.Write("board.pal", c.palette);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
      if (arg == "@msg") {
        args.push_back(msg);
      } else if (arg == "@pal") {
        args.push_back(pal);
      } else if (arg == "@nopal") {
        args.push_back(dir_ / "nopal.txt");
      } else if (arg == "@nomsg") {
        args.push_back(dir_ / "nomsg.msg");
      } else if (arg == "@dir") {
        args.push_back(dir_.path());
      } else {
        args.push_back(arg);
      }
    }
    Outcome r = Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    for (const std::string& part : c.stderr_parts) {
      EXPECT_NE(r.err.find(part), std::string::npos) << part << " not in: " << r.err;
    }
  }
}

}  // namespace
}  // namespace view
