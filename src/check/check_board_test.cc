// huemark-check run on boards as a sysop would run it: in the board's
// directory, with the board's environment. Each board holds one thing a
// sysop gets wrong, or nothing at all; the check must name it (and only on
// the bad boards), end with the right status and leave every file as it was.
#include <cstdio>
#include <functional>
#include <sstream>

#include "support/board.h"
#include "view/palette.h"
#include "view/render_ansi.h"

namespace check {
namespace {

using e2e::Describe;
using e2e::Invocation;
using e2e::Outcome;
using testing_support::kListSeparator;

std::string CheckBinary() {
  return testing_support::BuiltProgram("huemark-check");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of the report that begin with `label` ("problem: ").
std::vector<std::string> Labelled(const std::string& out, const std::string& label) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(out))
    if (line.rfind(label, 0) == 0) found.push_back(line);
  return found;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class CheckBoardTest : public e2e::BoardTest {
 public:
  using BoardTest::Path;
  using BoardTest::Write;

 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Write("input.msg", "Hi |14you\r\n[ok]\r\n");
  }

  // Runs the check and holds it to leaving the board's files unchanged.
  Outcome Check(std::vector<std::string> args, Invocation invocation = {}) {
    std::map<std::string, std::string> before = Files();
    invocation.cwd = dir_.path();
    invocation.args = std::move(args);
    Outcome r = testing_support::RunBinary(CheckBinary(), invocation);
    EXPECT_TRUE(r.exited) << Describe(r);
    EXPECT_EQ(Files(), before) << "the check changed the board";
    return r;
  }
};

TEST_F(CheckBoardTest, GoodBoardsHaveNothingWrong) {
  struct Case {
    const char* name;
    std::function<void(CheckBoardTest&)> build;
    std::vector<std::string> env;
  };
  const Case cases[] = {
      {"the plain board", [](CheckBoardTest&) {}, {}},
      {"taglines in a directory of line 3, upper case",
       [](CheckBoardTest& t) {
         std::remove(t.Path("Taglines.Txt").c_str());
         testing_support::MakeDir(t.Path("tags"));
         t.Write("tags/TAGLINES.TXT", "Shouted\r\n");
         t.Write("settings.txt", "7\r\n3\r\ntags\r\n");
       },
       {}},
      {"instance 2 and its chain file",
       [](CheckBoardTest& t) { t.Write("chain.002", "1\r\n2\r\nSecond Caller\r\n"); },
       {"WWIV_INSTANCE=2"}},
      {"a lock and a leftover temporary file of the board's own",
       [](CheckBoardTest& t) {
         t.Write("Huemark.lck", "");
         t.Write("Tempmsg.$$$", "");
       },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    c.build(*this);
    Invocation in;
    in.env = c.env;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"settings.txt"},
          std::vector<std::string>{"settings.txt", "input.msg"}}) {
      Outcome r = Check(args, in);
      EXPECT_EQ(r.status, 0) << r.out;
      EXPECT_EQ(Joined(Labelled(r.out, "problem: ")), "") << r.out;
      EXPECT_EQ(Joined(Labelled(r.out, "warning: ")), "") << r.out;
      EXPECT_NE(r.out.find("\nNo problems found: runs on this board would succeed.\n"),
                std::string::npos)
          << r.out;
    }
  }
}

// One board for each finding: what the check must say, and the status.
TEST_F(CheckBoardTest, NamesWhatIsWrongOnEachBoard) {
  struct Case {
    const char* name;
    std::function<void(CheckBoardTest&)> build;
    int status;
    std::string expected;  // a part of one line of the report
    std::vector<std::string> args = {"settings.txt", "input.msg"};
    std::vector<std::string> env = {};
    std::string absent = {};  // where a wrong finding is plausible: a text that must not be there
  };
  const Case cases[] = {
      {"LF-only settings, taglines in the working directory",
       [](CheckBoardTest& t) { t.Write("settings.txt", "0\n5\n.\n"); }, 1,
       "problem: the settings file has LF-only line ends: huemark ends a line only at a CR, so "
       "line 1 is the whole file (\"0\\n5\\n.\\n\")"},
#ifndef _WIN32
      {"LF-only settings: the mend writes the board's own lines",
       [](CheckBoardTest& t) {
         testing_support::MakeDir(t.Path("tags"));
         t.Write("settings.txt", "0\n5\ntags\n");
       },
       1,
       "; mend: write it again with CR LF line ends: printf '0\\r\\n5\\r\\ntags\\r\\n' > "
       "'settings.txt'\n",
       {"settings.txt"},
       {},
       "/bbs/huemark"},
#endif
      {"CR-only settings", [](CheckBoardTest& t) { t.Write("settings.txt", "0\r5\r.\r"); }, 0,
       "note: the settings file has CR-only line ends: huemark reads them right"},
      {"mixed settings line ends",
       [](CheckBoardTest& t) { t.Write("settings.txt", "0\r\n5\n.\r\n"); }, 1,
       "problem: the settings file has mixed line ends (2 CR LF, 1 LF alone, 0 CR alone)"},
      {"a two-digit line colour",
       [](CheckBoardTest& t) { t.Write("settings.txt", "12\r\n5\r\n.\r\n"); }, 1,
       "problem: settings line 1 is \"12\" where one host colour digit belongs: huemark writes "
       "host colour 1, then the text \"2\", at the start of every post"},
      {"a letter for the tagline colour",
       [](CheckBoardTest& t) { t.Write("settings.txt", "0\r\nx\r\n.\r\n"); }, 1,
       "problem: settings line 2 is \"x\" where one host colour digit belongs: huemark writes the "
       "colour \"x\", which is no host colour"},
      {"an empty tagline colour",
       [](CheckBoardTest& t) { t.Write("settings.txt", "0\r\n\r\n.\r\n"); }, 1,
       "problem: settings line 2 is empty where one host colour digit belongs"},
      {"two settings lines", [](CheckBoardTest& t) { t.Write("settings.txt", "0\r\n5\r\n"); }, 0,
       "note: settings line 3 is empty: the taglines file is looked for in the working directory "
       "only"},
      {"five settings lines",
       [](CheckBoardTest& t) { t.Write("settings.txt", "0\r\n5\r\n.\r\nx\r\ny\r\n"); }, 0,
       "note: the settings file has 5 lines: those after line 3 are ignored"},
      {"a Ctrl-Z in the settings",
       [](CheckBoardTest& t) {
         t.Write("settings.txt",
                 "0\r\n\x1a"
                 "5\r\n.\r\n");
       },
       1, "problem: the settings file holds a Ctrl-Z (byte 26) at byte 4"},
      {"a missing directory in line 3",
       [](CheckBoardTest& t) {
         t.Write("settings.txt", std::string("0\r\n5\r\nnowhere") + kListSeparator + ".\r\n");
       },
       0,
       "warning: settings line 3, directory 1 \"nowhere\" does not exist: the search for the "
       "taglines file passes it by"},
      {"no settings file", [](CheckBoardTest& t) { std::remove(t.Path("settings.txt").c_str()); },
       1,
       "problem: cannot read the settings file settings.txt: file not found (code 2): every run "
       "ends with \"Runtime error 002 at 0000:0000.\""},
      {"no taglines file",
       [](CheckBoardTest& t) {
         std::remove(t.Path("Taglines.Txt").c_str());
         t.Write("settings.txt", "0\r\n5\r\ntags\r\n");
       },
       1,
       "problem: no taglines file: no Taglines.Txt, in any case, in the working directory or the "
       "directories of settings line 3: every run writes \"tags Not Found!\", waits for Enter "
       "and ends with status 3"},
      {"an empty taglines file", [](CheckBoardTest& t) { t.Write("Taglines.Txt", ""); }, 1,
       "problem: the taglines file holds no tagline"},
      {"a tagline over 255 bytes",
       [](CheckBoardTest& t) {
         t.Write("Taglines.Txt", "short\r\n" + std::string(300, 'x') + "\r\n");
       },
       0, "warning: 1 tagline over 255 bytes (the first on line 2): cut to 255 bytes"},
      {"a tagline of exactly 255 bytes, the most a run keeps",
       [](CheckBoardTest& t) {
         t.Write("Taglines.Txt", "short\r\n" + std::string(255, 'x') + "\r\n");
       },
       0,
       "warning: 1 tagline over 241 bytes (the first on line 2)",
       {"settings.txt"},
       {},
       "over 255 bytes"},
      {"a tagline of 256 bytes, one more than a run keeps",
       [](CheckBoardTest& t) {
         t.Write("Taglines.Txt", "short\r\n" + std::string(256, 'x') + "\r\n");
       },
       0,
       "warning: 1 tagline over 255 bytes (the first on line 2): cut to 255 bytes",
       {"settings.txt"},
       {},
       "over 241 bytes"},
      {"a tagline that loses its frame",
       [](CheckBoardTest& t) { t.Write("Taglines.Txt", std::string(242, 'x') + "\r\n"); }, 0,
       "warning: 1 tagline over 241 bytes (the first on line 1)"},
      {"a tagline that just keeps its frame",
       [](CheckBoardTest& t) { t.Write("Taglines.Txt", std::string(241, 'x') + "\r\n"); }, 0,
       "note: taglines file: Taglines.Txt: 1 tagline, CR LF line ends\nnote: WWIV"},
      {"blank lines and LF ends in the taglines",
       [](CheckBoardTest& t) { t.Write("Taglines.Txt", "one\n\n\ntwo\n"); }, 0,
       "note: 2 empty lines in the taglines file: never picked"},
      {"the taglines count and spelling",
       [](CheckBoardTest& t) { t.Write("Taglines.Txt", "one\r\ntwo\r\nthree"); }, 0,
       "note: taglines file: Taglines.Txt: 3 taglines, CR LF line ends\n"},
#ifndef _WIN32
      // On Windows the name asked for finds the file in any case itself.
      {"an upper-case taglines file",
       [](CheckBoardTest& t) {
         std::remove(t.Path("Taglines.Txt").c_str());
         t.Write("TAGLINES.TXT", "one\r\n");
       },
       0, "note: the taglines file is spelled TAGLINES.TXT: any case is found"},
#endif
      {"taglines in the working directory ahead of line 3",
       [](CheckBoardTest& t) {
         testing_support::MakeDir(t.Path("tags"));
         t.Write("settings.txt", "0\r\n5\r\ntags\r\n");
       },
       0, "note: the taglines file is in the working directory, which is searched before"},
      {"the last tagline without a line end",
       [](CheckBoardTest& t) { t.Write("Taglines.Txt", "one\r\ntwo"); }, 0,
       "note: the last tagline has no line end"},
      {"no chain file", [](CheckBoardTest& t) { std::remove(t.Path("chain.txt").c_str()); }, 0,
       "note: no chain file: no chain.txt, in any case, in the working directory or along PATH: "
       "the thanks line has no caller's name"},
      {"instance 2 without its chain file",
       [](CheckBoardTest&) {},
       0,
       "warning: no chain file: no chain.002, in any case, in the working directory or along "
       "PATH: the callers of node \"2\" are thanked without their name (no failure); mend: have "
       "the host write chain.002 in the working directory or a directory along PATH",
       {"settings.txt"},
       {"WWIV_INSTANCE=2"}},
      {"no instance and no chain file",
       [](CheckBoardTest& t) { std::remove(t.Path("chain.txt").c_str()); },
       0,
       "note: no chain file: no chain.txt",
       {"settings.txt"},
       {},
       "warning:"},
      {"the search path in mixed case",
       [](CheckBoardTest&) {},
       0,
       "note: the environment holds \"Path\", which huemark does not read: it reads PATH",
       {"settings.txt"},
       {"Path=/usr/bin"}},
      {"the search path in upper case",
       [](CheckBoardTest&) {},
       0,
       "note: WWIV_INSTANCE is not set",
       {"settings.txt"},
       {"PATH=/usr/bin"},
       "the environment holds"},
      {"the instance name in upper case",
       [](CheckBoardTest& t) { t.Write("chain.002", "1\r\n2\r\nSecond Caller\r\n"); },
       0,
       "note: chain file: chain.002, caller name \"Second Caller\"",
       {"settings.txt"},
       {"WWIV_INSTANCE=2", "PATH=/usr/bin"},
       "the environment holds"},
      {"a Tempmsg.$$$ that is a directory",
       [](CheckBoardTest& t) { testing_support::MakeDir(t.Path("Tempmsg.$$$")); }, 1,
       "problem: a Tempmsg.$$$ is in the way (a directory): every run ends with \"Runtime error "
       "005 at 0000:0000.\" before the message is touched"},
      {"a Huemark.lck that is a directory",
       [](CheckBoardTest& t) { testing_support::MakeDir(t.Path("Huemark.lck")); }, 1,
       "problem: Huemark.lck is no plain file: every run ends with \"Runtime error 005"},
      {"a message colourised already",
       [](CheckBoardTest& t) {
         t.Write("input.msg", "\0030Hi\r\0030\n\0030" + e2e::Framed("5", "x"));
       },
       1, "problem: the message looks colourised already: it holds Huemark's tagline frame"},
      {"a message colourised already, its frame across the check's first read",
       [](CheckBoardTest& t) {
         t.Write("input.msg", std::string(65533, 'a') + "\r\n" + e2e::Framed("5", "x") + "\r\n");
       },
       1, "problem: the message looks colourised already: it holds Huemark's tagline frame"},
      {"a message with a Ctrl-Z past the check's first read",
       [](CheckBoardTest& t) {
         t.Write("input.msg", std::string(69999, 'a') + "\x1a\r\nmore\r\n");
       },
       0,
       "warning: the message holds a Ctrl-Z (byte 26) at byte 70000: the copy stops there, what "
       "follows is not posted, and the tagline goes on the last line copied"},
      {"a message with colour codes in it",
       [](CheckBoardTest& t) { t.Write("input.msg", "Hi \x1b[0;1;33myou\r\n"); }, 0,
       "warning: the message holds colour codes already"},
      {"a message without CR LF at its end",
       [](CheckBoardTest& t) { t.Write("input.msg", "Hi\r\nthere"); }, 0,
       "warning: the message does not end with CR LF: the tagline goes on its last line"},
      {"a message with a Ctrl-Z",
       [](CheckBoardTest& t) { t.Write("input.msg", "Hi\x1a\r\nmore\r\n"); }, 0,
       "warning: the message holds a Ctrl-Z (byte 26) at byte 3: the copy stops there, what "
       "follows is not posted, and the tagline goes on the last line copied"},
      {"a message path that huemark refuses",
       [](CheckBoardTest& t) { t.Write("post.txt", "Hi\r\n"); },
       0,
       "note: the message path lacks \"input.msg\"",
       {"settings.txt", "post.txt"}},
      {"no message file", [](CheckBoardTest& t) { std::remove(t.Path("input.msg").c_str()); }, 1,
       "problem: cannot read the message file input.msg: file not found (code 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    c.build(*this);
    Invocation in;
    in.env = c.env;
    Outcome r = Check(c.args, in);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
    if (!c.absent.empty()) {
      EXPECT_EQ(r.out.find(c.absent), std::string::npos) << r.out;
    }
    bool problems = !Labelled(r.out, "problem: ").empty();
    EXPECT_EQ(problems, c.status == 1) << r.out;
    // Every problem says how to mend it.
    for (const std::string& line : Labelled(r.out, "problem: "))
      EXPECT_NE(line.find("; mend: "), std::string::npos) << line;
  }
}

TEST_F(CheckBoardTest, ShowsTheMessageAsARunWouldPostIt) {
  // The same board run by huemark on a copy: the check's preview must be
  // what huemark-view shows of huemark's result.
  Write("input.msg",
        "Hi |14you, this line is long enough to wrap on a caller's eighty column screen, "
        "really.\r\n[ok]\r\n");
  Outcome r = Check({"settings.txt", "input.msg"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::string original = Read("input.msg");
  Outcome run = Huemark({"input.msg", "settings.txt"});
  ASSERT_EQ(run.status, 0) << Describe(run);
  std::string shown = view::RenderAnsi(Read("input.msg"), view::DefaultPalette(), 80);
  const std::string heading =
      "\nThe message as a run would post it (with one tagline picked at random):\n\n";
  size_t at = r.out.find(heading);
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(at + heading.size()), shown);
  // The long line wraps as on an 80-column screen.
  EXPECT_NE(shown, view::RenderAnsi(Read("input.msg"), view::DefaultPalette(), 0));
  EXPECT_NE(original, Read("input.msg"));
}

TEST_F(CheckBoardTest, NoPreviewWhenARunWouldStopFirst) {
  std::remove(Path("Taglines.Txt").c_str());
  Outcome r = Check({"settings.txt", "input.msg"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("\nThe message is not shown: a run would not get as far as posting it.\n"),
            std::string::npos)
      << r.out;
}

TEST_F(CheckBoardTest, BadCommandLinesEndWithStatus2) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c"},
        std::vector<std::string>{"--frobnicate", "settings.txt"}}) {
    Invocation in;
    in.capture_stderr = true;
    Outcome r = Check(args, in);
    EXPECT_EQ(r.status, 2) << Describe(r);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage: huemark-check SETTINGS-FILE [MESSAGE-FILE]"), std::string::npos)
        << r.err;
  }
  Outcome version = Check({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("huemark-check ") + HUEMARK_VERSION + "\n");
  Outcome help = Check({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: huemark-check SETTINGS-FILE [MESSAGE-FILE]\n", 0), 0u);
  // "--" ends the options: a settings file named like one.
  Write("--version", "0\r\n5\r\n.\r\n");
  EXPECT_EQ(Check({"--", "--version"}).status, 0);
}

// The check reads its command line as huemark reads its own: split at
// blanks, quotes meaning nothing (on Windows too, where the C runtime would
// take them out), so a quoted settings path fails both alike.
TEST_F(CheckBoardTest, TakesItsCommandLineAsHuemarkDoes) {
  Outcome run = Huemark({"input.msg", "\"settings.txt\""});
  ASSERT_TRUE(run.exited) << Describe(run);
  // File not found, or on Windows a name no file can have: path not found.
  ASSERT_TRUE(run.status == 2 || run.status == 3) << Describe(run);
  EXPECT_EQ(Read("input.msg"), "Hi |14you\r\n[ok]\r\n");
  Outcome r = Check({"\"settings.txt\"", "input.msg"});
  EXPECT_EQ(r.status, 1) << r.out;
  std::string code = std::to_string(run.status);
  EXPECT_NE(r.out.find("problem: cannot read the settings file \"settings.txt\": " +
                       std::string(run.status == 2 ? "file" : "path") + " not found (code " + code +
                       "): every run ends with \"Runtime error 00" + code + " at 0000:0000.\""),
            std::string::npos)
      << r.out;
}

// A long message is shown by its start, up to a line end, then what is
// left out, then the tagline's line: the preview never holds it whole.
TEST_F(CheckBoardTest, ShowsTheStartOfALongMessage) {
  std::string message;
  for (int i = 1; i <= 700; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "line %04d %s\r\n", i, std::string(88, 'x').c_str());
    message += line;  // 100 bytes
  }
  Write("input.msg", message);
  Outcome r = Check({"settings.txt", "input.msg"});
  ASSERT_EQ(r.status, 0) << r.out;
  // 64 KiB hold 655 whole lines; the other 45 are left out.
  const std::string marker = "\n[... 4500 more bytes of the message, not shown here ...]\n\n";
  size_t at = r.out.find(marker);
  ASSERT_NE(at, std::string::npos) << r.out.substr(0, 400);
  std::string shown = r.out.substr(0, at);
  EXPECT_NE(shown.find("line 0655 "), std::string::npos);
  EXPECT_EQ(shown.find("line 0656"), std::string::npos);
  std::string after = r.out.substr(at + marker.size());
  EXPECT_EQ(after, view::RenderAnsi(e2e::Framed("5", "Only tagline"), view::DefaultPalette(), 80));
}

// Where the check says the files are is where huemark finds them: the
// boards where the two might part (case, lists, PATH, instances) give each
// candidate file a tagline or caller of its own, so huemark's result tells
// which one it used.
TEST_F(CheckBoardTest, FindsTheFilesWhereHuemarkFindsThem) {
  struct Case {
    const char* name;
    std::function<void(CheckBoardTest&)> build;
    std::vector<std::string> env;
  };
  auto base = [](CheckBoardTest& t, const std::string& line3) {
    std::remove(t.Path("Taglines.Txt").c_str());
    std::remove(t.Path("chain.txt").c_str());
    for (const char* dir : {"a", "b", "bin"}) testing_support::MakeDir(t.Path(dir));
    t.Write("settings.txt", "0\r\n5\r\n" + line3 + "\r\n");
  };
  std::string list = std::string("missing") + kListSeparator + "a" + kListSeparator + "b";
  const Case cases[] = {
      {"a list with the file in its last directory, upper case",
       [&](CheckBoardTest& t) {
         base(t, list);
         t.Write("b/TAGLINES.TXT", "from b\r\n");
         t.Write("CHAIN.TXT", "1\r\n2\r\nUpper Caller\r\n");
       },
       {}},
      {"the first directory of the list that holds one",
       [&](CheckBoardTest& t) {
         base(t, list);
         t.Write("a/taglines.txt", "from a\r\n");
         t.Write("b/Taglines.Txt", "from b\r\n");
         t.Write("chain.txt", "1\r\n2\r\nHere Caller\r\n");
       },
       {}},
      {"the working directory before the list",
       [&](CheckBoardTest& t) {
         base(t, list);
         t.Write("Taglines.Txt", "from here\r\n");
         t.Write("a/Taglines.Txt", "from a\r\n");
         t.Write("chain.txt", "1\r\n2\r\nHere Caller\r\n");
       },
       {}},
      {"the chain file along PATH, instance 2",
       [&](CheckBoardTest& t) {
         base(t, "a");
         t.Write("a/Taglines.Txt", "from a\r\n");
         t.Write("chain.txt", "1\r\n2\r\nInstance one\r\n");
         t.Write("bin/Chain.002", "1\r\n2\r\nPath Caller\r\n");
       },
       {"WWIV_INSTANCE=2"}},
      {"instance 02 is not instance 2",
       [&](CheckBoardTest& t) {
         base(t, "a");
         t.Write("a/Taglines.Txt", "from a\r\n");
         t.Write("chain.002", "1\r\n2\r\nInstance two\r\n");
         t.Write("bin/chain.txt", "1\r\n2\r\nPath Caller\r\n");
       },
       {"WWIV_INSTANCE=02"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    c.build(*this);
    Invocation in;
    in.env = c.env;
    in.env.push_back("PATH=" + Path("bin"));
    Outcome r = Check({"settings.txt", "input.msg"}, in);
    ASSERT_EQ(r.status, 0) << r.out;
    std::string taglines, caller;
    for (const std::string& line : Labelled(r.out, "note: ")) {
      if (line.rfind("note: taglines file: ", 0) == 0)
        taglines = line.substr(21, line.find(": ", 21) - 21);
      size_t name = line.find(", caller name \"");
      if (line.rfind("note: chain file: ", 0) == 0 && name != std::string::npos)
        caller = line.substr(name + 15, line.rfind('"') - name - 15);
    }
    ASSERT_FALSE(taglines.empty()) << r.out;
    ASSERT_FALSE(caller.empty()) << r.out;

    Outcome run = Huemark({"input.msg", "settings.txt"}, in);
    ASSERT_EQ(run.status, 0) << Describe(run);
    EXPECT_EQ(run.out, e2e::kBanner + e2e::Thanks(caller));
    // The one tagline of the file the check named is the one posted.
    std::string tagline =
        testing_support::ReadFile(dir_.path() + testing_support::kDirSeparator + taglines);
    tagline = tagline.substr(0, tagline.find('\r'));
    EXPECT_NE(Read("input.msg").find(e2e::Framed("5", tagline)), std::string::npos)
        << taglines << ": " << testing_support::Printable(Read("input.msg"));
  }
}

}  // namespace
}  // namespace check
