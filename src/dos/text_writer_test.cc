#include "dos/text_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "dos/system.h"
#include "support/child_run.h"
#include "support/program_text.h"
#include "support/scoped_system.h"
#include "support/temp_dir.h"

namespace dos {
namespace {

using testing_support::Describe;
using testing_support::Exists;
using testing_support::FailureOutput;
using testing_support::kReturned;
using testing_support::MakeDir;
using testing_support::Printable;
using testing_support::ReadFile;
using testing_support::RunCodeInChild;
using testing_support::ScopedSystem;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr size_t K = TextWriter::kBufferSize;

// Counts the writes that reach the system, and keeps what goes to standard
// output instead of writing it, with the console's terminal and device tests
// answered as told (a terminal is a device too).
class RecordingSystem : public SystemWrapper {
 public:
  explicit RecordingSystem(bool terminal = false, bool device = false)
      : SystemWrapper(&OperatingSystem()), terminal_(terminal), device_(device || terminal) {}

  int Write(int handle, const char* buffer, size_t length) override {
    ++writes;
    if (handle == kStdOut) {
      stdout_bytes.append(buffer, length);
      return 0;
    }
    return target()->Write(handle, buffer, length);
  }
  int Close(int handle) override {
    closed.push_back(handle);
    return target()->Close(handle);
  }
  bool IsTerminal(int handle) override { return handle == kStdOut && terminal_; }
  bool IsCharacterDevice(int handle) override { return handle == kStdOut && device_; }

  int writes = 0;
  std::string stdout_bytes;
  std::vector<int> closed;

 private:
  bool terminal_;
  bool device_;
};

std::unique_ptr<TextWriter> CreateWriter(const std::string& path) {
  auto writer = std::make_unique<TextWriter>();
  writer->Bind(path);
  writer->Create();
  return writer;
}

std::string Noise(size_t size, uint32_t seed) {
  std::string bytes;
  bytes.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes += static_cast<char>(seed >> 24);
  }
  return bytes;
}

TEST(TextWriter, WritesEveryByteUnchangedAndLineEndsAsCrLf) {
  TempDir dir;
  auto writer = CreateWriter(dir / "out.txt");
  std::string expected;
  for (int b = 0; b < 256; ++b) {
    writer->WriteChar(static_cast<char>(b));
    expected += static_cast<char>(b);
  }
  writer->WriteLine();
  expected += "\r\n";
  std::string odd_bytes("\0\x03\r\n\x1a\x1b[0m\xff", 10);
  writer->WriteText(ShortString(odd_bytes));
  writer->WriteText(std::string_view("\n\r"));
  writer->WriteText("plain");
  writer->WriteLine();
  writer->WriteLine();
  expected += odd_bytes + "\n\rplain\r\n\r\n";
  writer->Close();
  EXPECT_EQ(Printable(ReadFile(dir / "out.txt")), Printable(expected));
}

TEST(TextWriter, DiskFileIsWrittenWhenClosedNotOnEveryWrite) {
  TempDir dir;
  RecordingSystem recording;
  ScopedSystem use(&recording);
  auto writer = CreateWriter(dir / "out.txt");
  writer->WriteText("one");
  writer->WriteLine();
  writer->WriteChar('2');
  EXPECT_EQ(recording.writes, 0);
  EXPECT_EQ(ReadFile(dir / "out.txt"), "");
  EXPECT_EQ(writer->pending(), "one\r\n2");
  writer->Close();
  EXPECT_EQ(recording.writes, 1);
  EXPECT_EQ(ReadFile(dir / "out.txt"), "one\r\n2");
  EXPECT_FALSE(writer->is_open());
}

TEST(TextWriter, ByteByByteWritesCostOneSystemWritePerBufferFull) {
  TempDir dir;
  RecordingSystem recording;
  ScopedSystem use(&recording);
  const std::string bytes = Noise(2 * K + 100, 7);
  auto writer = CreateWriter(dir / "out.bin");
  for (char c : bytes) writer->WriteChar(c);
  writer->Close();
  EXPECT_LE(recording.writes, 4);
  std::string got = ReadFile(dir / "out.bin");
  EXPECT_EQ(got.size(), bytes.size());
  EXPECT_TRUE(got == bytes);
}

TEST(TextWriter, WritesOfEverySizeAroundTheBufferKeepTheirOrder) {
  // Sizes that fill the buffer exactly, overflow it by one, go past it in
  // one write, and land in front of it.
  const std::vector<std::vector<size_t>> plans = {
      {K},           {K, 1},      {K - 1, 1, 1},         {1, K},
      {1, K - 1, 2}, {3 * K + 5}, {100, 3 * K + 5, 100}, {K / 2, K / 2 + 1, K / 2, K - 1, 2 * K},
  };
  TempDir dir;
  uint32_t seed = 1;
  for (const auto& plan : plans) {
    std::string expected;
    auto writer = CreateWriter(dir / "out.bin");
    for (size_t size : plan) {
      std::string piece = Noise(size, ++seed);
      if (seed % 2 == 0)
        writer->WriteText(std::string_view(piece));
      else
        writer->Put(piece.data(), piece.size());
      expected += piece;
    }
    writer->Close();
    std::string got = ReadFile(dir / "out.bin");
    EXPECT_EQ(got.size(), expected.size()) << "plan of " << plan.size() << " writes";
    EXPECT_TRUE(got == expected) << "plan of " << plan.size() << " writes";
  }
}

TEST(TextWriter, CreateTruncatesAnExistingFile) {
  TempDir dir;
  WriteFile(dir / "out.txt", std::string(5000, 'o'));
  auto writer = CreateWriter(dir / "out.txt");
  EXPECT_EQ(ReadFile(dir / "out.txt"), "");
  writer->WriteText("new");
  writer->Close();
  EXPECT_EQ(ReadFile(dir / "out.txt"), "new");

  WriteFile(dir / "empty.txt", "old contents");
  CreateWriter(dir / "empty.txt")->Close();
  EXPECT_EQ(ReadFile(dir / "empty.txt"), "");
}

TEST(TextWriter, FailedCreateEndsTheRunWithItsCode) {
  TempDir dir;
  WriteFile(dir / "readonly.txt", "keep me", 0444);
  WriteFile(dir / "file", "x");
  MakeDir(dir / "subdir");
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {dir / "readonly.txt", 5},
      {dir / "subdir", 5},
      {dir / "missing/out.txt", 3},
      {dir / "file/out.txt", 3},
  };
  for (const Case& c : cases) {
    auto outcome = RunCodeInChild([&] { CreateWriter(c.path); });
    EXPECT_TRUE(outcome.exited && outcome.status == c.code) << c.path << ": " << Describe(outcome);
    EXPECT_EQ(outcome.out, FailureOutput(c.code)) << c.path;
  }
  EXPECT_EQ(ReadFile(dir / "readonly.txt"), "keep me");
  EXPECT_FALSE(Exists(dir / "missing"));
}

#ifndef _WIN32
// POSIX only: links and permission bits. The Windows System's own tests
// cover its exclusive creation.
TEST(TextWriter, CreateNewRefusesEveryNameThatExistsAndMakesAPrivateFile) {
  TempDir dir;
  WriteFile(dir / "file", "keep me");
  ASSERT_EQ(symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
  for (const std::string& path : {dir / "file", dir / "link"}) {
    auto outcome = RunCodeInChild([&] {
      TextWriter writer;
      writer.Bind(path);
      writer.CreateNew();
    });
    EXPECT_TRUE(outcome.exited && outcome.status == 5) << path << ": " << Describe(outcome);
    EXPECT_EQ(outcome.out, FailureOutput(5)) << path;
  }
  EXPECT_EQ(ReadFile(dir / "file"), "keep me");
  TextWriter writer;
  writer.Bind(dir / "new");
  writer.CreateNew();
  writer.WriteText("fresh");
  writer.Close();
  EXPECT_EQ(ReadFile(dir / "new"), "fresh");
  struct stat st;
  ASSERT_EQ(stat((dir / "new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u) << "readable by others";
}
#endif

TEST(TextWriter, CreatingOverAReadOnlyFileGivesCode5) {
  TempDir dir;
  WriteFile(dir / "readonly.txt", "keep me", 0444);
  std::string path = dir / "readonly.txt";
  EXPECT_EXIT(
      {
        testing_support::QuietStdout();
        CreateWriter(path);
      },
      ::testing::ExitedWithCode(5), "");
  EXPECT_EQ(ReadFile(path), "keep me");
}

TEST(TextWriter, FullDiskEndsTheRunWithCode101) {
  if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  auto outcome = RunCodeInChild([] {
    auto writer = CreateWriter("/dev/full");
    writer->WriteText("more than the disk takes");
    writer->Close();
  });
  EXPECT_TRUE(outcome.exited && outcome.status == 101) << Describe(outcome);
  EXPECT_EQ(outcome.out, FailureOutput(101));
}

TEST(TextWriter, ClosingTwiceEndsTheRunWithCode103) {
  TempDir dir;
  auto outcome = RunCodeInChild([&] {
    auto writer = CreateWriter(dir / "out.txt");
    writer->Close();
    writer->Close();
  });
  EXPECT_TRUE(outcome.exited && outcome.status == 103) << Describe(outcome);
  EXPECT_EQ(outcome.out, FailureOutput(103));
}

// A terminal, and a device that is none (/dev/null, /dev/full, a serial
// line): a write that fails there must fail at once.
class TextWriterOnADevice : public ::testing::TestWithParam<bool> {};

TEST_P(TextWriterOnADevice, EveryWriteIsPassedOn) {
  RecordingSystem recording(/*terminal=*/GetParam(), /*device=*/true);
  ScopedSystem use(&recording);
  TextWriter out;
  out.Bind("");
  out.Create();
  struct Step {
    void (*write)(TextWriter&);
    const char* total;
  } steps[] = {
      {[](TextWriter& w) { w.WriteText("Hello"); }, "Hello"},
      {[](TextWriter& w) { w.WriteChar(','); }, "Hello,"},
      {[](TextWriter& w) { w.WriteText(ShortString(" you")); }, "Hello, you"},
      {[](TextWriter& w) { w.WriteLine(); }, "Hello, you\r\n"},
  };
  for (const Step& step : steps) {
    step.write(out);
    EXPECT_EQ(Printable(recording.stdout_bytes), Printable(step.total));
    EXPECT_TRUE(out.pending().empty());
  }
  out.Close();
  EXPECT_TRUE(recording.closed.empty()) << "standard output was closed";
}

INSTANTIATE_TEST_SUITE_P(Stdout, TextWriterOnADevice, ::testing::Values(true, false),
                         [](const auto& info) {
                           return std::string(info.param ? "Terminal" : "OtherDevice");
                         });

TEST(TextWriterStdout, OffADeviceItIsBufferedAndClosingLeavesTheHandleOpen) {
  RecordingSystem recording(/*terminal=*/false);
  ScopedSystem use(&recording);
  TextWriter out;
  out.Bind("");
  out.Create();
  out.WriteText("Hello");
  out.WriteLine();
  EXPECT_EQ(recording.stdout_bytes, "");
  out.Flush();
  EXPECT_EQ(recording.stdout_bytes, "Hello\r\n");
  out.WriteChar('!');
  out.Close();
  EXPECT_EQ(recording.stdout_bytes, "Hello\r\n!");
  EXPECT_TRUE(recording.closed.empty()) << "standard output was closed";
}

TEST(TextWriterStdout, WritesReachTheRealStandardOutput) {
  auto outcome = RunCodeInChild([] {
    static TextWriter out;
    out.Bind("");
    out.Create();
    out.WriteText("abc");
    out.WriteLine();
    out.Close();
    // Still open after Close.
    if (write(1, "+", 1) != 1) _exit(91);
  });
  EXPECT_TRUE(outcome.exited && outcome.status == kReturned) << Describe(outcome);
  EXPECT_EQ(outcome.out, "abc\r\n+");
}

}  // namespace
}  // namespace dos
