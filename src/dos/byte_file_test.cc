#include "dos/byte_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dos/system.h"
#include "support/child_run.h"
#include "support/program_text.h"
#include "support/scoped_system.h"
#include "support/temp_dir.h"

namespace dos {
namespace {

using testing_support::Describe;
using testing_support::FailureOutput;
using testing_support::MakeDir;
using testing_support::RunCodeInChild;
using testing_support::ScopedSystem;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr int64_t W = static_cast<int64_t>(ByteFile::kWindowSize);

// Counts the positioned reads that reach the system.
class CountingReads : public SystemWrapper {
 public:
  CountingReads() : SystemWrapper(&OperatingSystem()) {}
  int ReadAt(int handle, int64_t offset, char* buffer, size_t length, size_t* got) override {
    ++reads;
    return target()->ReadAt(handle, offset, buffer, length, got);
  }
  int reads = 0;
};

// Bytes that do not repeat with any period a window could hide.
std::string Noise(size_t size) {
  std::string bytes;
  uint32_t x = 2463534242u;
  for (size_t i = 0; i < size; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    bytes += static_cast<char>(x);
  }
  return bytes;
}

class ByteFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    content_ = Noise(static_cast<size_t>(3 * W + 1234));
    path_ = dir_ / "taglines.dat";
    WriteFile(path_, content_);
  }
  std::unique_ptr<ByteFile> OpenFile() {
    auto file = std::make_unique<ByteFile>();
    file->Bind(path_);
    file->Open();
    return file;
  }
  int64_t size() const { return static_cast<int64_t>(content_.size()); }

  TempDir dir_;
  std::string path_;
  std::string content_;
};

TEST_F(ByteFileTest, SizeAndAtEnd) {
  auto file = OpenFile();
  EXPECT_EQ(file->Size(), size());
  EXPECT_FALSE(file->AtEnd());
  file->Seek(size() - 1);
  EXPECT_FALSE(file->AtEnd());
  file->ReadByte();
  EXPECT_TRUE(file->AtEnd());
  file->Close();
  EXPECT_FALSE(file->is_open());
}

TEST_F(ByteFileTest, SeekAtOrBeyondTheEndIsAccepted) {
  auto file = OpenFile();
  for (int64_t p : {size(), size() + 1, size() + 5 * W, int64_t{0x7fffffff}}) {
    file->Seek(p);
    EXPECT_EQ(file->position(), p);
    EXPECT_TRUE(file->AtEnd());
  }
  file->Seek(7);
  EXPECT_EQ(file->ReadByte(), content_[7]);
  EXPECT_EQ(file->position(), 8);
  file->Close();
}

TEST_F(ByteFileTest, ReadByteWhereNoByteIsEndsTheRunWithCode100) {
  struct Case {
    const char* what;
    int64_t seek;  // -1: read to the end first
  } cases[] = {{"at the end", -1}, {"seek to the end", size()}, {"seek past the end", size() + W}};
  for (const Case& c : cases) {
    auto outcome = RunCodeInChild([&] {
      auto file = OpenFile();
      if (c.seek < 0) {
        while (!file->AtEnd()) file->ReadByte();
      } else {
        file->Seek(c.seek);
      }
      file->ReadByte();
    });
    EXPECT_TRUE(outcome.exited && outcome.status == 100) << c.what << ": " << Describe(outcome);
    EXPECT_EQ(outcome.out, FailureOutput(100)) << c.what;
  }
  std::string path = path_;
  EXPECT_EXIT(
      {
        testing_support::QuietStdout();
        ByteFile file;
        file.Bind(path);
        file.Open();
        file.Seek(file.Size());
        file.ReadByte();
      },
      ::testing::ExitedWithCode(100), "");
}

TEST_F(ByteFileTest, ReadAtGivesTheBytesThereAndLeavesThePositionAlone) {
  auto file = OpenFile();
  file->Seek(5);
  EXPECT_EQ(file->ReadByte(), content_[5]);
  struct Piece {
    int64_t at;
    size_t length;
  } pieces[] = {{0, 10}, {W - 3, 7}, {size() - 5, 5}, {0, content_.size()}, {17, 0}};
  for (const Piece& piece : pieces) {
    std::string bytes(piece.length, '\0');
    file->ReadAt(piece.at, bytes.data(), piece.length);
    EXPECT_EQ(bytes, content_.substr(static_cast<size_t>(piece.at), piece.length)) << piece.at;
  }
  EXPECT_EQ(file->position(), 6);
  EXPECT_EQ(file->ReadByte(), content_[6]);
  file->Close();
  for (int64_t at : {size() - 4, size(), size() + W}) {
    auto outcome = RunCodeInChild([&] {
      auto file = OpenFile();
      char bytes[5];
      file->ReadAt(at, bytes, sizeof bytes);
    });
    EXPECT_TRUE(outcome.exited && outcome.status == 100) << at << ": " << Describe(outcome);
    EXPECT_EQ(outcome.out, FailureOutput(100)) << at;
  }
}

TEST(ByteFile, EmptyFileHasNoByte) {
  TempDir dir;
  WriteFile(dir / "empty", "");
  std::string path = dir / "empty";
  auto outcome = RunCodeInChild([&] {
    static ByteFile file;
    file.Bind(path);
    file.Open();
    if (file.Size() != 0 || !file.AtEnd()) _exit(90);
    file.ReadByte();
  });
  EXPECT_TRUE(outcome.exited && outcome.status == 100) << Describe(outcome);
}

TEST(ByteFile, OpenAndCloseFailures) {
  TempDir dir;
  MakeDir(dir / "sub");
  struct Case {
    const char* what;
    std::string path;
    int action;  // 0 open, 1 close twice, 2 seek after close, 3 size after close
    int code;
  } cases[] = {
      {"missing file", dir / "missing", 0, 2},   {"missing directory", dir / "nodir/x", 0, 3},
      {"a directory", dir / "sub", 0, 5},        {"close twice", dir / "f", 1, 103},
      {"seek a closed file", dir / "f", 2, 103}, {"size of a closed file", dir / "f", 3, 103},
  };
  WriteFile(dir / "f", "abc");
  for (const Case& c : cases) {
    auto outcome = RunCodeInChild([&] {
      static ByteFile file;
      file.Bind(c.path);
      file.Open();
      if (c.action == 0) return;
      file.Close();
      if (c.action == 1) file.Close();
      if (c.action == 2) file.Seek(1);
      if (c.action == 3) file.Size();
    });
    EXPECT_TRUE(outcome.exited && outcome.status == c.code) << c.what << ": " << Describe(outcome);
    EXPECT_EQ(outcome.out, FailureOutput(c.code)) << c.what;
  }
}

TEST_F(ByteFileTest, WalksForwardAndBackwardAcrossWindowsGiveTheFileBytes) {
  struct Walk {
    const char* what;
    int64_t from;
    int64_t to;  // inclusive
  } walks[] = {
      {"forward over the whole file", 0, size() - 1},
      {"backward over the whole file", size() - 1, 0},
      {"backward from the middle", 2 * W + 17, W - 40},
      {"forward from the middle", W - 3, 2 * W + 3},
      {"backward across one boundary", W + 2, W - 3},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.what);
    auto file = OpenFile();
    int64_t step = walk.to >= walk.from ? 1 : -1;
    for (int64_t p = walk.from;; p += step) {
      file->Seek(p);
      char byte = file->ReadByte();
      ASSERT_EQ(byte, content_[static_cast<size_t>(p)]) << "at " << p;
      ASSERT_EQ(file->position(), p + 1);
      if (p == walk.to) break;
    }
    file->Close();
  }
}

TEST_F(ByteFileTest, BackAndForthLikeFindingALineThenReadingIt) {
  auto file = OpenFile();
  for (int64_t start : {int64_t{5}, W - 1, W, 2 * W + 100, size() - 2}) {
    // Back to a line start 3000 bytes before, then forward over 6000.
    int64_t back = std::max<int64_t>(0, start - 3000);
    for (int64_t p = start; p >= back; --p) {
      file->Seek(p);
      ASSERT_EQ(file->ReadByte(), content_[static_cast<size_t>(p)]) << p;
    }
    file->Seek(back);
    for (int64_t p = back; p < std::min(size(), back + 6000); ++p)
      ASSERT_EQ(file->ReadByte(), content_[static_cast<size_t>(p)]) << p;
  }
  file->Close();
}

TEST_F(ByteFileTest, RandomPositionsMatchTheFile) {
  auto file = OpenFile();
  uint32_t x = 99;
  for (int i = 0; i < 3000; ++i) {
    x = x * 1664525u + 1013904223u;
    int64_t p = static_cast<int64_t>(x % static_cast<uint32_t>(size()));
    file->Seek(p);
    ASSERT_EQ(file->ReadByte(), content_[static_cast<size_t>(p)]) << "at " << p;
    if (p + 1 < size()) {
      ASSERT_EQ(file->ReadByte(), content_[static_cast<size_t>(p + 1)]);
    }
  }
  file->Close();
}

TEST_F(ByteFileTest, WalkingCostsAboutOneReadPerWindow) {
  struct Walk {
    const char* what;
    int64_t from;
    int64_t to;
  } walks[] = {
      {"backward over the whole file", size() - 1, 0},
      {"forward over the whole file", 0, size() - 1},
      {"backward over two windows from the middle", 2 * W + 500, 500},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.what);
    CountingReads counting;
    ScopedSystem use(&counting);
    auto file = OpenFile();
    int64_t step = walk.to >= walk.from ? 1 : -1;
    for (int64_t p = walk.from;; p += step) {
      file->Seek(p);
      ASSERT_EQ(file->ReadByte(), content_[static_cast<size_t>(p)]) << "at " << p;
      if (p == walk.to) break;
    }
    int64_t span = (walk.to > walk.from ? walk.to - walk.from : walk.from - walk.to) + 1;
    int64_t windows = (span + W - 1) / W;
    EXPECT_GE(counting.reads, 1);
    EXPECT_LE(counting.reads, windows + 1) << span << " bytes";
    file->Close();
  }
}

TEST_F(ByteFileTest, ReadingTheSameByteAgainReadsNothingMore) {
  CountingReads counting;
  ScopedSystem use(&counting);
  auto file = OpenFile();
  for (int64_t p : {W + 100, int64_t{3}, size() - 1, 2 * W, W - 1}) {
    file->Seek(p);
    ASSERT_EQ(file->ReadByte(), content_[static_cast<size_t>(p)]);
    int reads = counting.reads;
    file->Seek(p);
    ASSERT_EQ(file->ReadByte(), content_[static_cast<size_t>(p)]);
    EXPECT_EQ(counting.reads, reads) << "at " << p;
  }
  file->Close();
}

}  // namespace
}  // namespace dos
