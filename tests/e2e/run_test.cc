// The whole run, byte for byte: what the host sees on standard output, the
// exit status and the files left in the board's directory.
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "support/board.h"
#include "support/reference_colouriser.h"

namespace e2e {
namespace {

const std::string kMessage = "Hi |14you\r\n[ok]\r\n";
const std::string kColourised = "\0030Hi \x1b[0;1;33myou\r\0030\n\0030[\0030ok]\0030\r\0030\n\0030";

TEST_F(BoardTest, WithoutArgumentsTheMessageWasAbortedAndNothingIsTouched) {
  Write("input.msg", kMessage);
  auto before = Files();
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {""}, {" \t "}}) {
    Outcome r = Huemark(args);
    EXPECT_TRUE(r.exited && r.status == 1) << Describe(r);
    EXPECT_EQ(r.out, "\0037 Aborted message. No Colorization...\r\n");
  }
  EXPECT_EQ(Files(), before);
}

TEST_F(BoardTest, AFirstArgumentWithoutInputMsgIsNoMessage) {
  Write("INPUT.MSG", kMessage);
  auto before = Files();
  for (const char* arg : {"INPUT.MSG", "input.ms", "notes.txt"}) {
    Outcome r = Huemark({arg, "settings.txt"});
    EXPECT_TRUE(r.exited && r.status == 2) << arg << ": " << Describe(r);
    EXPECT_EQ(r.out, "\0037Non-Message, \0032Not\0037 Colorized..\r\n");
  }
  EXPECT_EQ(Files(), before);
}

TEST_F(BoardTest, ColourisesTheMessageInItsPlaceAndThanksTheCaller) {
  Write("input.msg", kMessage);
  Outcome r = Huemark({"input.msg", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks("Jane Caller"));
  EXPECT_EQ(Read("input.msg"), kColourised + Framed("5", "Only tagline"));
  EXPECT_FALSE(Has("Tempmsg.$$$"));
  EXPECT_EQ(Read("settings.txt"), "0\r\n5\r\n.\r\n");
  // The board's three files, the message, and the directory's lock, empty.
  EXPECT_EQ(Files().size(), 5u);
  EXPECT_EQ(Read("Huemark.lck"), "");
}

TEST_F(BoardTest, ArgumentsAreSplitAtBlanksAndControlBytesOnly) {
  // The host may pass one string holding both words, with extra blanks.
  Write("input.msg", kMessage);
  Outcome r = Huemark({"  input.msg \t  settings.txt  "});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(Read("input.msg"), kColourised + Framed("5", "Only tagline"));
}

TEST_F(BoardTest, AcceptsInputMsgInsideALongerName) {
  Write("input.msg.bak", "x");
  Outcome r = Huemark({"input.msg.bak", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(Read("input.msg.bak"), "\0030x" + Framed("5", "Only tagline"));
}

TEST_F(BoardTest, WithoutASettingsFileTheSettingsComeFromStandardInput) {
  Write("input.msg", "[a]");
  Invocation in;
  in.stdin_bytes = "4\r\n2\r\n.\r\nignored\r\n";
  Outcome r = Huemark({"input.msg"}, in);
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(Read("input.msg"), "\0034[\0034a]\0034" + Framed("2", "Only tagline"));
}

TEST_F(BoardTest, MissingTaglinesTellTheCallerWaitForEnterAndEndWithStatus3) {
  Write("input.msg", kMessage);
  unlink(Path("Taglines.Txt").c_str());
  Write("settings.txt", "0\r\n5\r\n" + Native("/bbs/tags") + "\r\n");
  const std::string notice =
      kBanner + Native("/bbs/tags") +
      " Not Found!\r\n Please inform Your Sysop That he needs a Taglines File..\r\n"
      "[Press Enter]";
  for (std::optional<std::string> keys :
       {std::optional<std::string>("\r\n"), std::optional<std::string>()}) {
    Invocation in;
    in.stdin_bytes = keys;
    Outcome r = Huemark({"input.msg", "settings.txt"}, in);
    EXPECT_TRUE(r.exited && r.status == 3) << Describe(r);
    EXPECT_EQ(r.out, notice);
    EXPECT_EQ(Read("input.msg"), kMessage);
    EXPECT_EQ(Read("Tempmsg.$$$"), "");
  }
}

TEST_F(BoardTest, TaglinesMissingWithSettingsFromStandardInputReadsEnterFromItToo) {
  Write("input.msg", kMessage);
  unlink(Path("Taglines.Txt").c_str());
  Invocation in;
  in.stdin_bytes = "0\r\n5\r\n";  // two lines: no taglines directory
  Outcome r = Huemark({"input.msg"}, in);
  EXPECT_TRUE(r.exited && r.status == 3) << Describe(r);
  EXPECT_EQ(r.out, kBanner +
                       " Not Found!\r\n Please inform Your Sysop That he needs a Taglines "
                       "File..\r\n[Press Enter]");
}

#ifndef _WIN32
// On Windows the break is a console control event: see windows/.
TEST_F(BoardTest, PromptIsShownBeforeTheWaitAndCtrlBreakEndsWithStatus255) {
  Write("input.msg", kMessage);
  unlink(Path("Taglines.Txt").c_str());
  Invocation in;
  in.stdin_waits = true;
  in.signal_after = std::chrono::milliseconds(300);
  in.signal = SIGINT;
  Outcome r = Huemark({"input.msg", "settings.txt"}, in);
  EXPECT_TRUE(r.exited && r.status == 255) << Describe(r);
  EXPECT_EQ(r.out.substr(r.out.size() - 13), "[Press Enter]") << Describe(r);
  EXPECT_EQ(Read("input.msg"), kMessage);
}
#endif

TEST_F(BoardTest, TaglinesFoundAlongTheTaglinesDirectoryList) {
  Write("input.msg", "m");
  unlink(Path("Taglines.Txt").c_str());
  testing_support::MakeDir(Path("tags"));
  Write("tags/Taglines.Txt", "Deep tag\r\n");
  Write("settings.txt",
        "0\r\n5\r\n" + Native("/nonexistent") + kListSeparator + Path("tags") + "\r\n");
  Outcome r = Huemark({"input.msg", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(Read("input.msg"), "\0030m" + Framed("5", "Deep tag"));
}

TEST_F(BoardTest, SettingsLinesAreCutAfterTheColourLeadIn) {
  Write("input.msg", "");
  std::string long_line(255, 'c');
  Write("settings.txt", long_line + "\r\n" + long_line + "\r\n.\r\n");
  Outcome r = Huemark({"input.msg", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  std::string colour = "\003" + std::string(254, 'c');
  EXPECT_EQ(Read("input.msg"), colour + reference::FramedTagline(colour, "Only tagline"));
}

TEST_F(BoardTest, LineColoursAtTheEdgeOfTheFastCopyAreWrittenWholeAfterEveryBreak) {
  // The copy goes a block at a time for line colours shorter than its step
  // of 16 bytes, and a byte at a time from there on. A long message, so that
  // most of it goes through the block copy, with every byte the line colour
  // follows.
  std::string message;
  for (int i = 0; message.size() < 200 * 1024; ++i)
    message += "Line " + std::to_string(i) + " [|14yellow|07] on|23\fand on\r\n";
  for (size_t length : {14u, 15u, 16u, 17u}) {
    // The byte 3 and settings line 1.
    const std::string line1 = std::string("0;1;33;44;5;7;89").substr(0, length - 1);
    Write("settings.txt", line1 + "\r\n5\r\n.\r\n");
    Write("input.msg", message);
    Outcome r = Huemark({"input.msg", "settings.txt"});
    EXPECT_TRUE(r.exited && r.status == 0) << length << ": " << Describe(r);
    EXPECT_EQ(r.out, kBanner + Thanks("Jane Caller"));
    const std::string want =
        reference::Colourise(message, "\003" + line1) + Framed("5", "Only tagline");
    const std::string now = Read("input.msg");
    EXPECT_TRUE(now == want) << "a line colour of " << length << " bytes: " << now.size()
                             << " bytes, not the colourised message of " << want.size();
  }
}

TEST_F(BoardTest, LongTaglineLosesItsTailAndClosingColours) {
  Write("input.msg", "");
  Write("Taglines.Txt", std::string(300, 't') + "\r\n");
  Outcome r = Huemark({"input.msg", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(Read("input.msg"), "\0030" + reference::FramedTagline("\0035", std::string(300, 't')));
}

TEST_F(BoardTest, AStaleTemporaryFileIsRemovedAndMadeAnew) {
  Write("input.msg", "new");
  Write("Tempmsg.$$$", std::string(10000, 'o'));
  Outcome r = Huemark({"input.msg", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(Read("input.msg"), "\0030new" + Framed("5", "Only tagline"));
  EXPECT_FALSE(Has("Tempmsg.$$$"));
}

TEST_F(BoardTest, EndOfTextMarkEndsTheMessage) {
  Write("input.msg", std::string("keep\x1a"
                                 "drop|14\r\n",
                                 13));
  Outcome r = Huemark({"input.msg", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(Read("input.msg"), "\0030keep" + Framed("5", "Only tagline"));
}

TEST_F(BoardTest, MessageInAnotherDirectoryIsReplacedThere) {
  testing_support::MakeDir(Path("msgs"));
  Write("msgs/input.msg", kMessage);
  Outcome r = Huemark({Path("msgs/input.msg"), "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(Read("msgs/input.msg"), kColourised + Framed("5", "Only tagline"));
  EXPECT_FALSE(Has("Tempmsg.$$$"));
  EXPECT_EQ(Files().size(), 5u);
  EXPECT_TRUE(Has("Huemark.lck"));
}

TEST_F(BoardTest, LongPathsAreUsedWhole) {
  // A path past 255 bytes must not be cut into the name of another file.
  // Windows programs' paths stop at 260 bytes in all: there the longest
  // directory that fits works.
#ifdef _WIN32
  const size_t length = 250 - dir_.path().size() - std::string("/settings.txt").size();
#else
  const size_t length = 300;
#endif
  std::string deep = "d";
  while (deep.size() + 41 < length) deep += "/" + std::string(40, 'p');
  deep += "/" + std::string(length - deep.size() - 1, 'q');
  testing_support::MakeDir(Path(deep));
  std::string rel = deep + "/input.msg";
  Write(rel, "deep");
  Write(deep + "/settings.txt", "7\r\n5\r\n.\r\n");
  Outcome r = Huemark({Native(rel), Native(deep + "/settings.txt")});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(Read(rel), "\0037deep" + Framed("5", "Only tagline"));
}

#ifdef _WIN32
TEST_F(BoardTest, APathPastTheSystemsLimitEndsWithItsCodeAndTheMessageStays) {
  std::string deep = "d";
  while (deep.size() < 300) deep += "/" + std::string(40, 'p');
  testing_support::MakeDir(Path(deep));
  std::string rel = deep + "/input.msg";
  Write(rel, "deep");
  Outcome r = Huemark({Native(rel), "settings.txt"});
  // The path is not found: the code Windows gives for it.
  EXPECT_TRUE(r.exited && r.status == 3) << Describe(r);
  EXPECT_EQ(r.out, kBanner + FailureOutput(3));
  EXPECT_EQ(Read(rel), "deep");
  EXPECT_FALSE(Has("Tempmsg.$$$"));
}
#endif

struct OpenFailure {
  const char* name;
  std::vector<std::string> args;
  int code;
  bool temp_created;
};

void PrintTo(const OpenFailure& c, std::ostream* os) {
  *os << c.name;
}

class OpenFailureTest : public BoardTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(OpenFailureTest, EndsWithTheFailureLineAndCodeLeavingTheMessageAlone) {
  Write("input.msg", kMessage);
  testing_support::MakeDir(Path("adir"));
  const OpenFailure& c = GetParam();
  std::vector<std::string> args;
  for (const std::string& arg : c.args) args.push_back(Native(arg));
  Outcome r = Huemark(args);
  EXPECT_TRUE(r.exited && r.status == c.code) << Describe(r);
  EXPECT_EQ(r.out, kBanner + FailureOutput(c.code));
  EXPECT_EQ(Read("input.msg"), kMessage);
  EXPECT_EQ(Has("Tempmsg.$$$"), c.temp_created);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFailureTest,
    ::testing::Values(
        OpenFailure{"SettingsMissing", {"input.msg", "nosuch.txt"}, 2, false},
        OpenFailure{"SettingsDirMissing", {"input.msg", "nodir/settings.txt"}, 3, false},
        OpenFailure{"SettingsIsADirectory", {"input.msg", "adir"}, 5, false},
        OpenFailure{"MessageMissing", {"nodir/input.msg", "settings.txt"}, 3, false},
        OpenFailure{"MessageIsMissingFile", {"old.input.msg", "settings.txt"}, 2, false},
        OpenFailure{"MessageUnderAFile", {"settings.txt/input.msg", "settings.txt"}, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoardTest, AReadOnlyTemporaryFileCannotBeCreatedOver) {
  Write("input.msg", kMessage);
  Write("Tempmsg.$$$", "old", 0444);
  Outcome r = Huemark({"input.msg", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 5) << Describe(r);
  EXPECT_EQ(r.out, kBanner + "Runtime error 005 at 0000:0000.\r\n");
  EXPECT_EQ(Read("Tempmsg.$$$"), "old");
  EXPECT_EQ(Read("input.msg"), kMessage);
}

TEST_F(BoardTest, AReadOnlyMessageIsLeftAloneWithTheTextKeptInTheTemporaryFile) {
  Write("input.msg", kMessage, 0444);
  Outcome r = Huemark({"input.msg", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 5) << Describe(r);
  EXPECT_EQ(r.out, kBanner + "Runtime error 005 at 0000:0000.\r\n");
  EXPECT_EQ(Read("input.msg"), kMessage);
  EXPECT_EQ(Read("Tempmsg.$$$"), kColourised + Framed("5", "Only tagline"));
}

#ifndef _WIN32
// The board's directory under /tmp, the message under /dev/shm: no rename can
// move the temporary file over the message. On Windows this is a message on
// another drive: see windows/.
class CrossFilesystem : public ::testing::Test {
 protected:
  void SetUp() override {
    struct stat a, b;
    if (stat("/tmp", &a) != 0 || stat("/dev/shm", &b) != 0 || a.st_dev == b.st_dev)
      GTEST_SKIP() << "needs /tmp and /dev/shm on different filesystems";
    work_.emplace("/tmp");
    other_.emplace("/dev/shm");
    testing_support::WriteFile(*work_ / "settings.txt", "0\r\n5\r\n.\r\n");
    testing_support::WriteFile(*work_ / "Taglines.Txt", "Only tagline\r\n");
  }
  Outcome Run(mode_t message_mode) {
    testing_support::WriteFile(*other_ / "input.msg", kMessage, message_mode);
    Invocation in;
    in.cwd = work_->path();
    in.args = {*other_ / "input.msg", "settings.txt"};
    return testing_support::RunBinary(HuemarkBinary(), in);
  }
  std::optional<testing_support::TempDir> work_, other_;
};

TEST_F(CrossFilesystem, MessageIsReplacedWithNothingLeftBehind) {
  Outcome r = Run(0644);
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, kBanner + Thanks(""));
  EXPECT_EQ(testing_support::ReadFile(*other_ / "input.msg"),
            kColourised + Framed("5", "Only tagline"));
  EXPECT_EQ(testing_support::FilesIn(other_->path()).size(), 1u);
  EXPECT_EQ(testing_support::FilesIn(work_->path()).size(), 3u);  // and Huemark.lck
}

TEST_F(CrossFilesystem, AReadOnlyMessageIsLeftAlone) {
  Outcome r = Run(0444);
  EXPECT_TRUE(r.exited && r.status == 5) << Describe(r);
  EXPECT_EQ(testing_support::ReadFile(*other_ / "input.msg"), kMessage);
  EXPECT_EQ(testing_support::FilesIn(other_->path()).size(), 1u);
  EXPECT_EQ(testing_support::ReadFile(*work_ / "Tempmsg.$$$"),
            kColourised + Framed("5", "Only tagline"));
}

#endif

}  // namespace
}  // namespace e2e
