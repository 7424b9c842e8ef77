#include "dos/io_failure.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cctype>
#include <string>

#include "dos/break_signals.h"
#include "dos/console.h"
#include "dos/text_writer.h"
#include "support/child_run.h"
#include "support/program_text.h"
#include "support/temp_dir.h"

namespace dos {
namespace {

using testing_support::Describe;
using testing_support::Exists;
using testing_support::FailureOutput;
using testing_support::ReadFile;
using testing_support::RunCodeInChild;
using testing_support::TempDir;
using testing_support::WriteFile;

TEST(FailureLine, ThreeDigitCodeAndALocation) {
  struct Case {
    int code;
    const char* line;
  } cases[] = {
      {2, "Runtime error 002 at 0000:0000."},   {5, "Runtime error 005 at 0000:0000."},
      {17, "Runtime error 017 at 0000:0000."},  {100, "Runtime error 100 at 0000:0000."},
      {162, "Runtime error 162 at 0000:0000."},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureLine(c.code), c.line);
}

TEST(FailureLine, LocationIsTwoGroupsOfFourUpperCaseHexDigits) {
  std::string line = FailureLine(3);
  const std::string head = "Runtime error 003 at ";
  ASSERT_EQ(line.substr(0, head.size()), head);
  std::string location = line.substr(head.size());
  ASSERT_EQ(location.size(), 10u) << line;
  for (size_t i = 0; i < 9; ++i) {
    if (i == 4) {
      EXPECT_EQ(location[i], ':');
    } else {
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(location[i])) ||
                  (location[i] >= 'A' && location[i] <= 'F'))
          << line;
    }
  }
  EXPECT_EQ(location.back(), '.');
}

TEST(IoFailure, WritesTheBufferedConsoleTextThenTheLineAndExitsWithTheCode) {
  struct Case {
    int code;
    std::string console;
  } cases[] = {
      {2, "Some text\r\nand more"},
      {100, ""},
      {162, std::string(3 * TextWriter::kBufferSize / 2, 'x')},
      {5, std::string("\x1b[1;33m\x1a\0", 9)},
  };
  for (const Case& c : cases) {
    auto outcome = RunCodeInChild([&] {
      Console().WriteText(std::string_view(c.console));
      IoFailure(c.code);
    });
    EXPECT_TRUE(outcome.exited && outcome.status == c.code) << c.code << ": " << Describe(outcome);
    EXPECT_TRUE(outcome.out == c.console + FailureOutput(c.code))
        << c.code << ": " << testing_support::Printable(outcome.out.substr(0, 200));
  }
}

TEST(IoFailure, WithoutConsoleTextOnlyTheLine) {
  auto outcome = RunCodeInChild([] { IoFailure(4); });
  EXPECT_TRUE(outcome.exited && outcome.status == 4) << Describe(outcome);
  EXPECT_EQ(outcome.out, "Runtime error 004 at 0000:0000.\r\n");
}

TEST(IoFailure, BytesBufferedForADiskFileAreNotWrittenOut) {
  TempDir dir;
  std::string path = dir / "out.txt";
  auto outcome = RunCodeInChild([&] {
    TextWriter file;
    file.Bind(path);
    file.Create();
    file.WriteText("never reaches the disk");
    IoFailure(101);
  });
  EXPECT_TRUE(outcome.exited && outcome.status == 101) << Describe(outcome);
  EXPECT_TRUE(Exists(path));
  EXPECT_EQ(ReadFile(path), "");
}

TEST(IoFailure, RemovesTheStagingCopy) {
  TempDir dir;
  std::string scratch = dir / "msg.tmp";
  WriteFile(scratch, "half written");
  WriteFile(dir / "other", "stays");
  auto outcome = RunCodeInChild([&] {
    SetStagingCopy(scratch);
    IoFailure(101);
  });
  EXPECT_TRUE(outcome.exited && outcome.status == 101) << Describe(outcome);
  EXPECT_FALSE(Exists(scratch));
  EXPECT_TRUE(Exists(dir / "other"));
}

TEST(Check, ZeroGoesOnAnythingElseEndsTheRun) {
  auto outcome = RunCodeInChild([] {
    Check(0);
    Console().WriteText("after Check(0)|");
    Check(150);
    Console().WriteText("after Check(150)");
  });
  EXPECT_TRUE(outcome.exited && outcome.status == 150) << Describe(outcome);
  EXPECT_EQ(outcome.out, "after Check(0)|" + FailureOutput(150));
}

TEST(ExitRun, FlushesTheConsoleAndExitsWithoutAFailureLine) {
  for (int status : {0, 1, 2, 3}) {
    auto outcome = RunCodeInChild([&] {
      Console().WriteText("bye");
      Console().WriteLine();
      ExitRun(status);
    });
    EXPECT_TRUE(outcome.exited && outcome.status == status) << Describe(outcome);
    EXPECT_EQ(outcome.out, "bye\r\n");
  }
}

#ifndef _WIN32
// POSIX only: the break arrives as a signal. On Windows it is a console
// control event, tested on the whole program.
TEST(BreakSignals, EndTheRunWithStatus255AfterTheConsoleTextAndNoFailureLine) {
  TempDir dir;
  std::string scratch = dir / "msg.tmp";
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    WriteFile(scratch, "half written");
    auto outcome = RunCodeInChild([&] {
      InstallBreakHandlers();
      SetStagingCopy(scratch);
      Console().WriteText("so far");
      raise(sig);
      Console().WriteText(" and on");
      IoFailure(2);
    });
    EXPECT_TRUE(outcome.exited && outcome.status == kBreakStatus)
        << "signal " << sig << ": " << Describe(outcome);
    EXPECT_EQ(outcome.out, "so far") << "signal " << sig;
    EXPECT_FALSE(Exists(scratch)) << "signal " << sig;
  }
}
#endif

}  // namespace
}  // namespace dos
