#include "dos/text_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#ifndef _WIN32
#include <poll.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "dos/console.h"
#include "dos/system.h"
#include "support/child_run.h"
#include "support/program_text.h"
#include "support/scoped_system.h"
#include "support/temp_dir.h"

namespace dos {
namespace {

using testing_support::Describe;
using testing_support::FailureOutput;
using testing_support::kReturned;
using testing_support::Printable;
using testing_support::RunCodeInChild;
using testing_support::ScopedSystem;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr size_t K = TextReader::kBufferSize;

// Hands out at most `chunk` bytes per read, so that every byte position can
// be a buffer boundary.
class ChunkedReads : public SystemWrapper {
 public:
  explicit ChunkedReads(size_t chunk) : SystemWrapper(&OperatingSystem()), chunk_(chunk) {}
  int Read(int handle, char* buffer, size_t length, size_t* got) override {
    return target()->Read(handle, buffer, std::min(length, chunk_), got);
  }

 private:
  size_t chunk_;
};

// Read sizes the cases run with: whole buffers, and two awkward chunkings.
constexpr size_t kChunks[] = {K, 1, 7};

std::unique_ptr<TextReader> OpenReader(const std::string& path) {
  auto reader = std::make_unique<TextReader>();
  reader->Bind(path);
  reader->Open();
  return reader;
}

struct LineCase {
  const char* what;
  std::string text;
  std::vector<std::string> lines;  // then only empty lines follow
};

std::vector<LineCase> LineCases() {
  return {
      {"empty file", "", {}},
      {"last line without CR", "one\r\ntwo", {"one", "two"}},
      {"CR at the very end", "one\r", {"one"}},
      {"LF-only line ends make one line", "a\nb\nc\n", {"a\nb\nc\n"}},
      {"LF-only text longer than 255 bytes",
       [] {
         std::string s;
         for (int i = 0; i < 100; ++i) s += "ab\n";
         return s + "\r\nz";
       }(),
       {[] {
          std::string s;
          for (int i = 0; i < 100; ++i) s += "ab\n";
          return s.substr(0, 255);
        }(),
        "z"}},
      {"300-byte line keeps 255 and the next line starts after its CR LF",
       std::string(300, 'x') + "\r\nnext\r\n",
       {std::string(255, 'x'), "next"}},
      {"line of exactly 255 bytes", std::string(255, 'q') + "\r\nr", {std::string(255, 'q'), "r"}},
      {"line of 256 bytes", std::string(255, 'q') + "Q\r\nr", {std::string(255, 'q'), "r"}},
      {"byte 26 in the middle stops the line and is never passed",
       "ab\x1a"
       "cd\r\nef\r\n",
       {"ab"}},
      {"byte 26 after more than 255 bytes",
       std::string(300, 'y') + "\x1a"
                               "z\r\n",
       {std::string(255, 'y')}},
      {"byte 26 right after a CR is not taken as the LF", "a\r\x1a\nb", {"a"}},
      {"CR CR LF is a line and an empty line", "a\r\r\nb\r\n", {"a", "", "b"}},
      {"LF CR: the LF belongs to the line", "a\n\rb", {"a\n", "b"}},
      {"only one LF after the CR is skipped", "a\r\n\nb\r\n", {"a", "\nb"}},
      {"CR LF LF CR LF", "a\r\n\n\r\nc", {"a", "\n", "c"}},
      {"blank lines", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"other control bytes and zero bytes are line bytes",
       std::string("a\0\x03\x1b[1mb\xff\r\nc", 12),
       {std::string("a\0\x03\x1b[1mb\xff", 9), "c"}},
  };
}

TEST(TextReaderReadLine, Cases) {
  TempDir dir;
  for (const LineCase& c : LineCases()) {
    for (size_t chunk : kChunks) {
      SCOPED_TRACE(std::string(c.what) + ", reads of " + std::to_string(chunk));
      ChunkedReads chunked(chunk);
      ScopedSystem use(&chunked);
      WriteFile(dir / "t.txt", c.text);
      auto reader = OpenReader(dir / "t.txt");
      for (const std::string& expected : c.lines)
        EXPECT_EQ(Printable(reader->ReadLine().view()), Printable(expected));
      // Past the end, or stuck in front of a byte 26: empty lines, no failure.
      for (int i = 0; i < 3; ++i) EXPECT_EQ(Printable(reader->ReadLine().view()), "");
      EXPECT_TRUE(reader->AtEnd());
      reader->Close();
    }
  }
}

TEST(TextReaderReadChar, ReturnsEveryByteUnchangedThenByte26AtThePhysicalEnd) {
  TempDir dir;
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  all += "\r\n\n\r\x1a\x1a";
  WriteFile(dir / "t.bin", all);
  for (size_t chunk : kChunks) {
    SCOPED_TRACE("reads of " + std::to_string(chunk));
    ChunkedReads chunked(chunk);
    ScopedSystem use(&chunked);
    auto reader = OpenReader(dir / "t.bin");
    std::string got;
    for (size_t i = 0; i < all.size(); ++i) got += reader->ReadChar();
    EXPECT_EQ(Printable(got), Printable(all));
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(reader->AtEnd());
      EXPECT_EQ(reader->ReadChar(), kEndOfText);
      EXPECT_EQ(reader->ReadLine().str(), "");
    }
    reader->Close();
  }
}

TEST(TextReaderAtEnd, TrueInFrontOfByte26AndAtThePhysicalEndOnly) {
  TempDir dir;
  WriteFile(dir / "t.txt",
            "ab\x1a"
            "cd");
  for (size_t chunk : kChunks) {
    SCOPED_TRACE("reads of " + std::to_string(chunk));
    ChunkedReads chunked(chunk);
    ScopedSystem use(&chunked);
    auto reader = OpenReader(dir / "t.txt");
    struct Step {
      bool at_end;
      char byte;
    } steps[] = {{false, 'a'}, {false, 'b'},       {true, kEndOfText}, {false, 'c'},
                 {false, 'd'}, {true, kEndOfText}, {true, kEndOfText}};
    for (const Step& step : steps) {
      EXPECT_EQ(reader->AtEnd(), step.at_end) << "before " << int(step.byte);
      // AtEnd consumes nothing: asking twice gives the same answer.
      EXPECT_EQ(reader->AtEnd(), step.at_end);
      EXPECT_EQ(reader->ReadChar(), step.byte);
    }
    reader->Close();
  }
}

TEST(TextReader, ReadLineStopsInFrontOfByte26AndReadCharTakesIt) {
  TempDir dir;
  WriteFile(dir / "t.txt",
            "ab\x1a"
            "cd\r\nef");
  for (size_t chunk : kChunks) {
    SCOPED_TRACE("reads of " + std::to_string(chunk));
    ChunkedReads chunked(chunk);
    ScopedSystem use(&chunked);
    auto reader = OpenReader(dir / "t.txt");
    EXPECT_EQ(reader->ReadLine().str(), "ab");
    EXPECT_TRUE(reader->AtEnd());
    EXPECT_EQ(reader->ReadLine().str(), "");
    EXPECT_EQ(reader->ReadChar(), kEndOfText);
    EXPECT_FALSE(reader->AtEnd());
    EXPECT_EQ(reader->ReadLine().str(), "cd");
    EXPECT_EQ(reader->ReadLine().str(), "ef");
    EXPECT_EQ(reader->ReadLine().str(), "");
    reader->Close();
  }
}

// Lines around the end of the first buffer full, read with whole buffers.
TEST(TextReader, LinesAcrossTheBufferBoundary) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  std::string hundreds;  // lines of 98 bytes plus CR LF; one spans the boundary
  std::vector<std::string> hundred_lines;
  for (int i = 0; hundreds.size() < K + 500; ++i) {
    std::string line = "line " + std::to_string(i) + " ";
    line += std::string(98 - line.size(), static_cast<char>('a' + i % 26));
    hundred_lines.push_back(line);
    hundreds += line + "\r\n";
  }
  std::string ends_at_boundary = std::string(K - 2, 'b') + "\r\n";
  Case cases[] = {
      {"CR last in the buffer, LF first in the next",
       std::string(K - 1, 'a') + "\r\nnext\r\n",
       {std::string(255, 'a'), "next"}},
      {"CR first in the next buffer",
       std::string(K, 'a') + "\r\nnext",
       {std::string(255, 'a'), "next"}},
      {"CR last in the buffer, no LF after it",
       std::string(K - 1, 'a') + "\rnext",
       {std::string(255, 'a'), "next"}},
      {"short line split by the boundary",
       std::string(K - 3, 'a') + "\r\nxyz\r\nw",
       {std::string(255, 'a'), "xyz", "w"}},
      {"100-byte lines", hundreds, hundred_lines},
      {"byte 26 first in the next buffer",
       ends_at_boundary + "\x1a"
                          "after\r\n",
       {std::string(255, 'b')}},
      {"file of exactly one buffer", ends_at_boundary, {std::string(255, 'b')}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "t.txt", c.text);
    auto reader = OpenReader(dir / "t.txt");
    for (size_t i = 0; i < c.lines.size(); ++i)
      ASSERT_EQ(reader->ReadLine().str(), c.lines[i]) << "line " << i;
    EXPECT_EQ(reader->ReadLine().str(), "");
    EXPECT_TRUE(reader->AtEnd());
    reader->Close();
  }
}

TEST(TextReader, ByteAfterTheBoundaryIsKeptWhenByte26StopsALine) {
  TempDir dir;
  WriteFile(dir / "t.txt", std::string(K - 2, 'b') +
                               "\r\n\x1a"
                               "after\r\n");
  auto reader = OpenReader(dir / "t.txt");
  EXPECT_EQ(reader->ReadLine().str(), std::string(255, 'b'));
  EXPECT_TRUE(reader->AtEnd());
  EXPECT_EQ(reader->ReadChar(), kEndOfText);
  EXPECT_EQ(reader->ReadLine().str(), "after");
  EXPECT_EQ(reader->ReadLine().str(), "");
  reader->Close();
}

TEST(TextReader, BufferedRunsAndSkipGiveTheWholeFileInOrder) {
  TempDir dir;
  std::string text;
  uint32_t x = 12345;
  for (size_t i = 0; i < 2 * K + 777; ++i) {
    x = x * 1103515245u + 12345u;
    text += static_cast<char>(x >> 24);
  }
  WriteFile(dir / "t.bin", text);
  auto reader = OpenReader(dir / "t.bin");
  std::string got;
  for (int step = 0;; ++step) {
    std::string_view run = reader->Buffered();
    if (run.empty()) break;
    if (step % 3 == 0) {
      got += reader->ReadChar();  // single bytes mix with runs
      continue;
    }
    size_t take = std::min<size_t>(run.size(), 1000 + step);
    got.append(run.substr(0, take));
    reader->Skip(take);
  }
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text);
  EXPECT_TRUE(reader->AtEnd());
  EXPECT_TRUE(reader->Buffered().empty());
  reader->Close();
}

TEST(TextReader, OpeningMissingFilesAndClosingTwiceEndTheRun) {
  TempDir dir;
  WriteFile(dir / "present", "x");
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {dir / "missing.txt", 2},
      {dir / "no-such-dir/missing.txt", 3},
      {dir / "present/below", 3},
      {dir.path(), 5},
  };
  for (const Case& c : cases) {
    auto outcome = RunCodeInChild([&] {
      TextReader reader;
      reader.Bind(c.path);
      reader.Open();
    });
    EXPECT_TRUE(outcome.exited && outcome.status == c.code) << c.path << ": " << Describe(outcome);
    EXPECT_EQ(outcome.out, FailureOutput(c.code)) << c.path;
  }
  auto outcome = RunCodeInChild([&] {
    TextReader reader;
    reader.Bind(dir / "present");
    reader.Open();
    reader.Close();
    reader.Close();
  });
  EXPECT_TRUE(outcome.exited && outcome.status == 103) << Describe(outcome);
  EXPECT_EQ(outcome.out, FailureOutput(103));
}

TEST(TextReader, ReadsAReadOnlyFile) {
  TempDir dir;
  WriteFile(dir / "ro.txt", "kept\r\n", 0444);
  auto reader = OpenReader(dir / "ro.txt");
  EXPECT_EQ(reader->ReadLine().str(), "kept");
  reader->Close();
}

// Hands what the child found to the parent, through its standard output.
void WriteResult(const std::string& text) {
  if (write(1, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(90);
}

TEST(TextReaderStdin, ReadersOfStandardInputShareOneBuffer) {
  auto outcome = RunCodeInChild(
      [] {
        static TextReader a, b;
        a.Bind("");
        a.Open();
        b.Bind("");
        b.Open();
        std::string got = "[" + a.ReadLine().str() + "]";
        // The pipe is drained by the first read; b must find the rest in the
        // buffer that a filled.
        got += "[" + b.ReadLine().str() + "]";
        got += "[" + a.ReadLine().str() + "]";
        got += b.ReadChar();
        got += "[" + a.ReadLine().str() + "]";
        WriteResult(got);
      },
      std::string("first\r\nsecond\r\nthird\r\nXfourth"));
  EXPECT_TRUE(outcome.exited && outcome.status == kReturned) << Describe(outcome);
  EXPECT_EQ(outcome.out, "[first][second][third]X[fourth]");
}

TEST(TextReaderStdin, ClosingLeavesStandardInputOpenForTheNextReader) {
  auto outcome = RunCodeInChild(
      [] {
        static TextReader a, b;
        a.Bind("");
        a.Open();
        std::string got = "[" + a.ReadLine().str() + "]";
        a.Close();
        got += testing_support::StandardInputIsOpen() ? "open" : "closed";
        b.Bind("");
        b.Open();
        got += "[" + b.ReadLine().str() + "]";
        got += "[" + b.ReadLine().str() + "]";
        got += b.AtEnd() ? "end" : "more";
        got += b.ReadChar() == kEndOfText ? "26" : "?";
        WriteResult(got);
      },
      std::string("one\r\ntwo\r\n"));
  EXPECT_TRUE(outcome.exited && outcome.status == kReturned) << Describe(outcome);
  EXPECT_EQ(outcome.out, "[one]open[two][]end26");
}

TEST(TextReaderStdin, ConsoleTextIsWrittenOutBeforeWaitingForInput) {
  auto outcome = RunCodeInChild(
      [] {
        Console().WriteText("Name? ");
        static TextReader in;
        in.Bind("");
        in.Open();
        std::string line = in.ReadLine().str();
        std::string result = Console().pending().empty() ? "|flushed|" : "|still buffered|";
        WriteResult(result + line);
      },
      std::string("Alice\r\n"));
  EXPECT_TRUE(outcome.exited && outcome.status == kReturned) << Describe(outcome);
  EXPECT_EQ(outcome.out, "Name? |flushed|Alice");
}

#ifndef _WIN32
// POSIX only: the test forks by itself, to feed the input in two steps.

// Waits up to `ms` for `want` bytes on `fd`, appending them to `got`.
void ReadFor(int fd, size_t want, int ms, std::string* got) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (got->size() < want && std::chrono::steady_clock::now() < deadline) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buffer[256];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got->append(buffer, static_cast<size_t>(n));
  }
}

// A caller at the keyboard whose Enter arrives as a lone CR must not have to
// press another key before the line is taken; an LF that comes later with
// the next input is still the end of that line.
TEST(TextReaderStdin, LineEndingInCrIsTakenWithoutWaitingForMoreInput) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  std::fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(in[1]);
    close(out[0]);
    dup2(in[0], 0);
    dup2(out[1], 1);
    static TextReader keyboard, again;
    keyboard.Bind("");
    keyboard.Open();
    WriteResult("[" + keyboard.ReadLine().str() + "]");
    keyboard.Close();
    again.Bind("");
    again.Open();
    WriteResult("[" + again.ReadLine().str() + "]");
    WriteResult("[" + again.ReadLine().str() + "]");
    _exit(kReturned);
  }
  close(in[0]);
  close(out[1]);
  ASSERT_EQ(write(in[1], "Enter\r", 6), 6);
  std::string got;
  ReadFor(out[0], 7, 10000, &got);
  EXPECT_EQ(got, "[Enter]") << "the line ending in CR was not taken while input stayed open";
  ASSERT_EQ(write(in[1], "\nnext\r\n\nlast\r", 14), 14);
  close(in[1]);
  ReadFor(out[0], 7 + 6 + 7, 10000, &got);
  EXPECT_EQ(Printable(got), Printable("[Enter][next][\nlast]"));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kReturned) << status;
}
#endif

}  // namespace
}  // namespace dos
