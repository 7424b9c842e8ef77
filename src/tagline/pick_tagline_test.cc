#include "tagline/pick_tagline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dos/system.h"
#include "support/child_run.h"
#include "support/memory_system.h"
#include "support/reference_tagline.h"
#include "support/scoped_system.h"
#include "support/temp_dir.h"
#include "tagline/random.h"

namespace tagline {
namespace {

using testing_support::Printable;

class PickTest : public ::testing::Test {
 protected:
  // The tagline picked from a file holding `content` at `start`.
  std::string PickAt(const std::string& content, int64_t start) {
    testing_support::WriteFile(dir_ / "Taglines.Txt", content);
    dos::ByteFile file;
    file.Bind(dir_ / "Taglines.Txt");
    file.Open();
    std::string picked = PickTaglineAt(file, start).str();
    file.Close();
    return picked;
  }

  testing_support::TempDir dir_;
};

TEST_F(PickTest, EveryStartPositionOfSmallFilesPicksItsLine) {
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> by_start;  // the pick for start 0, 1, ...
  } cases[] = {
      {"one line, no line end", "Hello", {"Hello", "Hello", "Hello"}},
      {"two two-character lines", "ab\r\ncd\r\n", {"ab", "ab", "cd", "cd", "cd", "cd"}},
      {"blank lines at the end", "tag\r\n\r\n\r\n", {"tag", "tag", "tag", "", "", "", ""}},
      {"blank lines in between go to the next line",
       "a\r\n\r\nbb\r\n",
       {"a", "bb", "bb", "bb", "bb", "bb", "bb"}},
      {"blank lines first", "\r\n\r\nfirst\r\n", std::vector<std::string>(9, "first")},
      {"exactly two bytes", "ab", {"ab"}},
      {"exactly a line break", "\r\n", {""}},
      {"LF-only lines", "ab\ncd\nef\n", {"ab", "ab", "cd", "cd", "cd", "ef", "ef"}},
      {"a line end without CR LF at the end", "ab\r\ncd", {"ab", "ab", "cd", "cd"}},
  };
  for (const Case& c : cases) {
    // Random(size - 2) gives the starts; Random(0) is 0.
    ASSERT_EQ(c.by_start.size(), c.content.size() > 2 ? c.content.size() - 2 : 1) << c.what;
    for (size_t start = 0; start < c.by_start.size(); ++start)
      EXPECT_EQ(PickAt(c.content, static_cast<int64_t>(start)), c.by_start[start])
          << c.what << ", start " << start;
  }
}

TEST_F(PickTest, FilesOfFewerThanTwoBytesNeedNoFailure) {
  EXPECT_EQ(PickAt("", 0), "");
  EXPECT_EQ(PickAt("x", 0), "x");
  EXPECT_EQ(PickAt("\r", 0), "");
  EXPECT_EQ(PickAt("\n", 0), "");
  EXPECT_EQ(RandomStart(0), 0);
  EXPECT_EQ(RandomStart(1), 0);
  EXPECT_EQ(RandomStart(2), 0);
}

TEST(RandomStart, CoversEveryStartButTheLastTwoBytes) {
  // Every start from 0 to size - 3 comes up, and never a later one: the
  // file's last two bytes (the CR LF of its last line) are never a start.
  SeedRandom(4);
  for (int64_t size : {3, 4, 5, 8, 61}) {
    std::set<int64_t> starts;
    for (int i = 0; i < 3000; ++i) starts.insert(RandomStart(size));
    std::set<int64_t> every;
    for (int64_t p = 0; p <= size - 3; ++p) every.insert(p);
    EXPECT_EQ(starts, every) << "size " << size;
  }
  // The same over a file of more than 4 GiB.
  const int64_t huge = (int64_t{5} << 30) + 11;
  int64_t highest = 0;
  for (int i = 0; i < 3000; ++i) {
    int64_t start = RandomStart(huge);
    ASSERT_GE(start, 0);
    ASSERT_LE(start, huge - 3);
    highest = std::max(highest, start);
  }
  EXPECT_GT(highest, huge - huge / 100);
}

TEST_F(PickTest, ALongLineKeepsItsFirst255Bytes) {
  std::string line(300, 'x');
  line[0] = 'A';
  line[254] = 'Z';
  std::string content = "short\r\n" + line + "\r\nnext\r\n";
  for (int64_t start : {7, 100, 306}) {
    std::string picked = PickAt(content, start);
    EXPECT_EQ(picked.size(), 255u);
    EXPECT_EQ(picked, line.substr(0, 255)) << start;
  }
  EXPECT_EQ(PickAt(content, 307), "next");  // the CR of the long line
}

TEST_F(PickTest, PicksAcrossReadWindowsMatchTheWalk) {
  // Lines of many lengths, some longer than a read window, so that walks
  // back and forward cross window edges in every way.
  std::string content;
  for (int i = 0; content.size() < 3 * dos::ByteFile::kWindowSize + 500; ++i) {
    size_t length = (i % 7 == 0) ? 9000 : static_cast<size_t>((i * 37) % 120);
    content += std::string(length, static_cast<char>('a' + i % 26));
    content += (i % 5 == 0) ? "\r\n\r\n" : "\r\n";
  }
  testing_support::WriteFile(dir_ / "Taglines.Txt", content);
  dos::ByteFile file;
  file.Bind(dir_ / "Taglines.Txt");
  file.Open();
  for (int64_t start = 0; start < static_cast<int64_t>(content.size()) - 2; start += 13)
    ASSERT_EQ(PickTaglineAt(file, start).str(), reference::PickedTagline(content, start)) << start;
  file.Close();
}

// A file of lines of every kind of length (none, short, longer than a
// tagline, longer than the largest block), with line breaks put on both
// sides of block edges: a lone CR or LF just before, at and just after an
// edge, a CR LF split by an edge, and runs of line breaks longer than a
// block.
std::string RandomTaglines(std::mt19937_64& random, size_t size) {
  auto below = [&](size_t n) { return static_cast<size_t>(random() % n); };
  std::string file;
  while (file.size() < size) {
    size_t length;
    switch (below(8)) {
      case 0:
        length = 0;
        break;
      case 1:
        length = 256 + below(2 * kFirstBlockSize);
        break;
      case 2:
        length = below(8) == 0 ? kBlockSize + below(2 * kBlockSize) : below(3000);
        break;
      default:
        length = below(90);
        break;
    }
    for (size_t i = 0; i < length; ++i) {
      char byte = static_cast<char>(random());
      file += byte == '\r' || byte == '\n' ? 'x' : byte;
    }
    const char* breaks[] = {"\r\n", "\n", "\r", "\r\n\r\n", "\n\r"};
    file += breaks[below(5)];
  }
  file.resize(size);
  for (size_t edge = kFirstBlockSize; edge + 2 < file.size(); edge += kFirstBlockSize) {
    bool big_edge = edge % kBlockSize == 0;
    switch (below(big_edge ? 6 : 12)) {
      case 0:
        file[edge - 1] = '\r', file[edge] = '\n';
        break;  // CR LF split by the edge
      case 1:
        file[edge - 1] = '\n';
        break;
      case 2:
        file[edge] = '\r';
        break;
      case 3:
        file[edge + 1] = '\n';
        break;
      case 4:  // a run of line breaks over the edge
        for (size_t i = edge - std::min(edge, below(3 * kFirstBlockSize));
             i < std::min(file.size(), edge + below(3 * kFirstBlockSize)); ++i)
          file[i] = i % 2 ? '\n' : '\r';
        break;
      default:
        break;
    }
  }
  return file;
}

TEST_F(PickTest, PicksOnRandomFilesMatchTheWalkByteForByte) {
  // Every start beside a block edge, position 0, the last bytes and random
  // starts, on files shorter than a block, a few blocks long, and longer
  // than the largest block several times over.
  std::mt19937_64 random(20261220);
  const dos::ShortString colour("\0035");
  size_t sizes[] = {1,
                    2,
                    3,
                    7,
                    100,
                    kFirstBlockSize - 1,
                    kFirstBlockSize,
                    kFirstBlockSize + 1,
                    3000,
                    9000,
                    5 * kBlockSize + 777,
                    4 * kBlockSize};
  for (size_t round = 0; round < 3; ++round) {
    for (size_t size : sizes) {
      std::string content = RandomTaglines(random, size);
      testing_support::WriteFile(dir_ / "Taglines.Txt", content);
      dos::ByteFile file;
      file.Bind(dir_ / "Taglines.Txt");
      file.Open();
      std::vector<size_t> starts = {0, size - 1, size > 1 ? size - 2 : 0};
      for (size_t edge = kFirstBlockSize; edge < size + 2; edge += kFirstBlockSize)
        for (size_t start = edge - 2; start <= edge + 1; ++start)
          if (start < size) starts.push_back(start);
      for (int i = 0; i < 100; ++i) starts.push_back(static_cast<size_t>(random() % size));
      for (size_t start : starts) {
        std::string expected = reference::PickedTagline(content, start);
        dos::ShortString picked = PickTaglineAt(file, static_cast<int64_t>(start));
        ASSERT_EQ(picked.str(), expected) << "size " << size << ", start " << start;
        ASSERT_EQ(FramedTagline(colour, picked).str() + "\r\n",
                  reference::FramedTagline(colour.view(), expected))
            << "size " << size << ", start " << start;
      }
      file.Close();
    }
  }
}

// Counts what the pick reads: the reads, their bytes, and how far into
// the file they reach.
class CountingReads : public dos::SystemWrapper {
 public:
  CountingReads() : SystemWrapper(&dos::OperatingSystem()) {}
  int ReadAt(int handle, int64_t offset, char* buffer, size_t length, size_t* got) override {
    int code = target()->ReadAt(handle, offset, buffer, length, got);
    ++reads;
    bytes += static_cast<int64_t>(*got);
    furthest = std::max(furthest, offset + static_cast<int64_t>(*got));
    return code;
  }
  int reads = 0;
  int64_t bytes = 0;
  int64_t furthest = 0;
};

TEST_F(PickTest, ALongLineOrRunOfLineBreaksIsCrossedInBlocksAndNothingIsReadPastTheTagline) {
  const int64_t kLong = 8 << 20;
  const int64_t kBlocks = kLong / static_cast<int64_t>(kBlockSize);
  const int64_t kFirst = static_cast<int64_t>(kFirstBlockSize);
  std::string line(static_cast<size_t>(kLong), 'x');
  for (size_t i = 0; i < line.size(); i += 97) line[i] = static_cast<char>('a' + i % 26);
  std::string breaks;
  for (int64_t i = 0; i < kLong / 2; ++i) breaks += "\r\n";
  struct Case {
    const char* what;
    std::string content;
    int64_t start;
    std::string picked;
    int max_reads;
    int64_t max_furthest;  // how far into the file the reads may reach
  } cases[] = {
      {"one long line, from its end", line, kLong - 1, line.substr(0, 255), kBlocks + 10, kLong},
      {"one long line, from its start", line, 0, line.substr(0, 255), 1, kFirst},
      {"one long line, from its middle", line, kLong / 2, line.substr(0, 255), kBlocks / 2 + 10,
       kLong / 2 + kFirst},
      {"a long line after a short one", "short\r\n" + line + "\r\n", kLong / 2, line.substr(0, 255),
       kBlocks / 2 + 10, kLong / 2 + kFirst},
      {"a long run of line breaks, then a tagline", breaks + "tag\r\n", 0, "tag", kBlocks + 10,
       kLong + kFirst},
      {"a long line at the end, from its last byte", "a\r\n" + line, kLong + 2, line.substr(0, 255),
       kBlocks + 10, kLong + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::WriteFile(dir_ / "Taglines.Txt", c.content);
    ASSERT_EQ(reference::PickedTagline(c.content, static_cast<size_t>(c.start)), c.picked);
    CountingReads counting;
    testing_support::ScopedSystem use(&counting);
    dos::ByteFile file;
    file.Bind(dir_ / "Taglines.Txt");
    file.Open();
    EXPECT_EQ(PickTaglineAt(file, c.start).str(), c.picked);
    file.Close();
    EXPECT_LE(counting.reads, c.max_reads);
    EXPECT_LE(counting.furthest, c.max_furthest);
    // Each byte is read once at most, but for the short way forward from
    // the line break the walk back found.
    EXPECT_LE(counting.bytes, c.max_furthest + kFirst);
  }
}

// Records every read the pick makes of a file kept in memory: where it
// starts and how many bytes it asks for.
class RecordingReads : public testing_support::MemorySystem {
 public:
  struct Read {
    int64_t offset;
    int64_t length;
  };
  int ReadAt(int handle, int64_t offset, char* buffer, size_t length, size_t* got) override {
    reads.push_back({offset, static_cast<int64_t>(length)});
    return MemorySystem::ReadAt(handle, offset, buffer, length, got);
  }
  std::vector<Read> reads;
};

// The last byte the pick at `start` has to look at: the tagline's 255th
// byte, or the line break or last byte of the file that ends it sooner.
int64_t LastByteNeeded(const std::string& file, int64_t start) {
  auto is_break = [&](int64_t i) { return file[i] == '\r' || file[i] == '\n'; };
  int64_t size = static_cast<int64_t>(file.size());
  int64_t p = start;
  while (!is_break(p) && p > 0 && --p > 0) {
  }
  while (p < size && is_break(p)) ++p;
  for (int64_t kept = 0; p < size; ++p, ++kept)
    if (is_break(p) || kept == 254) return p;
  return size - 1;
}

TEST_F(PickTest, EveryReadLiesInOneAlignedPieceAndNoneBeginsPastWhatThePickNeeds) {
  const std::string breaks = [] {
    std::string run;
    for (int i = 0; i < 100000; ++i) run += "\r\n";
    return run;
  }();
  const std::string s255(255, 's'), l600(600, 'L'), x3000(3000, 'x');
  struct Case {
    const char* what;
    std::string content;
    int64_t start;
    std::string picked;
  } cases[] = {
      // The first block, [0, 512), ends at the tagline's 255th byte: the
      // pick has all it needs and reads no further.
      {"a block ends at the 255th kept byte", s255 + "\r\n" + l600 + "\r\n", 300,
       std::string(255, 'L')},
      {"a long run of line breaks, crossed forward", breaks + "tag\r\n", 1536, "tag"},
      // The walk back reads block after block down to the file's first,
      // which holds the line break in front of the line.
      {"back to the file's first block", "ab\r\n" + x3000 + "\r\n", 2900, std::string(255, 'x')},
      {"back to a first block of its own", "ab\r\n" + std::string(700, 'y') + "\r\nz\r\n", 600,
       std::string(255, 'y')},
      {"back to position 0, no line break on the way", x3000 + "\r\nz\r\n", 2000,
       std::string(255, 'x')},
      {"a long line from its end", x3000 + "\r\n", 2990, std::string(255, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(reference::PickedTagline(c.content, static_cast<size_t>(c.start)), c.picked);
    RecordingReads sys;
    sys.files["Taglines.Txt"] = c.content;
    std::string picked;
    {
      testing_support::ScopedSystem use(&sys);
      dos::ByteFile file;
      file.Bind("Taglines.Txt");
      file.Open();
      sys.reads.clear();
      picked = PickTaglineAt(file, c.start).str();
      file.Close();
    }
    EXPECT_EQ(picked, c.picked);
    const int64_t size = static_cast<int64_t>(c.content.size());
    const int64_t last = LastByteNeeded(c.content, c.start);
    ASSERT_FALSE(sys.reads.empty());
    for (const RecordingReads::Read& read : sys.reads) {
      std::string where =
          "read of " + std::to_string(read.length) + " at " + std::to_string(read.offset);
      // Inside one piece of the file aligned to the smallest power of two
      // that holds the read, of at most a block.
      int64_t piece = 1;
      while (piece < read.length) piece *= 2;
      EXPECT_LE(piece, static_cast<int64_t>(kBlockSize)) << where;
      EXPECT_EQ(read.offset / piece, (read.offset + read.length - 1) / piece) << where;
      EXPECT_LE(read.offset + read.length, size) << where;
      // Nothing is read that begins past the start's own block and the
      // last byte the pick needs.
      EXPECT_LE(read.offset, std::max(last, c.start))
          << where << "; the pick needs no byte past " << last;
    }
  }
}

TEST_F(PickTest, LinesOfEveryKindOfByteAreFoundWhereverTheWordsOfTheScanFall) {
  // The scans look at eight bytes at a time: a byte of a name must never be
  // taken for a line break, nor a line break missed, wherever a word's edge
  // falls. Two lines after a run of line breaks of every length up to two
  // words; every start picks the first line up to its line break, the
  // second line after it.
  const std::string names[] = {
      "jane caller and abcdefghijklmnopqrstuvwxyz",
      "JANE CALLER AND ABCDEFGHIJKLMNOPQRSTUVWXYZ",
      "0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
      std::string("\x01\x02\x09\x0b\x0c\x0e\x0f\x1a\x1f\x7f\x0b\x0c\x0e\x0f", 14),
      "\x8a\x8d\x80\xff\x8a\x8d\x80\xff\xca\xcd\x0e\xe1\x9a\x9d\x8a\x8d",
  };
  for (const std::string& first : names) {
    for (const std::string& second : names) {
      for (size_t breaks = 0; breaks <= 16; ++breaks) {
        std::string content;
        for (size_t i = 0; i < breaks; ++i) content += i % 2 ? '\n' : '\r';
        content += first + "\r\n" + second + "\r\n";
        const size_t second_from = breaks + first.size();  // its CR LF picks the second
        testing_support::MemorySystem sys;
        sys.files["Taglines.Txt"] = content;
        testing_support::ScopedSystem use(&sys);
        dos::ByteFile file;
        file.Bind("Taglines.Txt");
        file.Open();
        for (size_t start = 0; start + 2 < content.size(); ++start)
          ASSERT_EQ(Printable(PickTaglineAt(file, static_cast<int64_t>(start)).str()),
                    Printable(start < second_from ? first : second))
              << breaks << " line breaks, then " << Printable(first) << "; start " << start;
        file.Close();
      }
    }
  }
}

TEST_F(PickTest, AStartPastTheEndEndsTheRunWithCode100) {
  testing_support::WriteFile(dir_ / "Taglines.Txt", "ab\r\n");
  std::string path = dir_ / "Taglines.Txt";
  EXPECT_EXIT(
      {
        testing_support::QuietStdout();
        dos::ByteFile file;
        file.Bind(path);
        file.Open();
        PickTaglineAt(file, 4);
      },
      ::testing::ExitedWithCode(100), "");
}

TEST_F(PickTest, LinesAreChosenByLengthPlusTheLineBreaksInFrontOfThem) {
  const std::string content = "a\r\nbbb\r\ncc\r\n";
  std::map<std::string, int> weight;
  for (int64_t start = 0; start < static_cast<int64_t>(content.size()) - 2; ++start)
    ++weight[PickAt(content, start)];
  EXPECT_EQ(weight, (std::map<std::string, int>{{"a", 1}, {"bbb", 5}, {"cc", 4}}));
}

TEST(FramedTagline, FramesTheTaglineAndCutsTheLineAt255Bytes) {
  EXPECT_EQ(FramedTagline("\0035", "Hi").str(), "\0033<\0037[\0035Hi\0037]\0033>");
  EXPECT_EQ(FramedTagline("\0035", "").str(), "\0033<\0037[\0035\0037]\0033>");
  std::string framed = FramedTagline("\0035", dos::ShortString(std::string(250, 't'))).str();
  EXPECT_EQ(framed, ("\0033<\0037[\0035" + std::string(250, 't')).substr(0, 255));
}

TEST(Random, StaysInRangeAndTreatsEmptyRangesAsZero) {
  SeedRandom(12345);
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  EXPECT_EQ(Random(1), 0);
  for (int64_t n : {2LL, 3LL, 10LL, 1000003LL, (1LL << 40) + 7}) {
    for (int i = 0; i < 1000; ++i) {
      int64_t r = Random(n);
      ASSERT_GE(r, 0);
      ASSERT_LT(r, n);
    }
  }
}

TEST(Random, IsEvenOverASmallRange) {
  // A fixed seed makes this exact, not a matter of chance; the bound is
  // loose enough for any decent generator.
  SeedRandom(2026);
  int counts[3] = {};
  for (int i = 0; i < 30000; ++i) ++counts[Random(3)];
  for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

TEST(Random, ReachesTheWholeOfRangesBeyond32Bits) {
  // A draw of 32 bits taken modulo n never reaches past 4 GiB and favours
  // the start: each quarter of the range must get its share.
  SeedRandom(77);
  for (int64_t n : {(int64_t{3} << 31), (int64_t{1} << 40) + 7, (int64_t{1} << 62) + 3}) {
    int quarters[4] = {};
    for (int i = 0; i < 4000; ++i) ++quarters[Random(n) / (n / 4 + 1)];
    for (int q = 0; q < 4; ++q)
      EXPECT_NEAR(quarters[q], 1000, 150) << "n " << n << ", quarter " << q;
  }
}

TEST(Random, SeedsThatDifferGiveDifferentSequences) {
  // Runs a microsecond apart must not pick alike.
  SeedRandom(1000000000000000000ULL);
  int64_t a = Random(1LL << 40);
  SeedRandom(1000000000000001000ULL);
  int64_t b = Random(1LL << 40);
  EXPECT_NE(a, b);
}

// The wall clock as the test sets it.
class SetClock : public dos::SystemWrapper {
 public:
  SetClock() : SystemWrapper(&dos::OperatingSystem()) {}
  uint64_t ClockNanoseconds() override { return now; }
  uint64_t now = 0;
};

TEST(Random, RunsAMillisecondApartWithinOneSecondDrawDifferently) {
  // Two nodes' runs within one second, the clock seeding each: a seed of
  // whole seconds would give them the same tagline.
  SetClock clock;
  testing_support::ScopedSystem use(&clock);
  const uint64_t second = 1'800'000'000ULL * 1'000'000'000ULL;
  std::set<int64_t> draws;
  for (uint64_t ms = 0; ms < 10; ++ms) {
    clock.now = second + 100'000'000ULL + ms * 1'000'000ULL;
    Randomize();
    draws.insert(Random(int64_t{1} << 40));
  }
  EXPECT_EQ(draws.size(), 10u) << "runs 1 ms apart within one second drew alike";
}

}  // namespace
}  // namespace tagline
