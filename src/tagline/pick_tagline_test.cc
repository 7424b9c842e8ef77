#include "tagline/pick_tagline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dos/system.h"
#include "support/scoped_system.h"
#include "support/temp_dir.h"
#include "tagline/random.h"

namespace tagline {
namespace {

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

// The pick from the description of the walk, on the bytes in memory.
std::string ModelPick(const std::string& f, int64_t p) {
  auto brk = [&](int64_t i) {
    return f[static_cast<size_t>(i)] == '\r' || f[static_cast<size_t>(i)] == '\n';
  };
  int64_t size = static_cast<int64_t>(f.size());
  for (;;) {
    if (brk(p) || p == 0) break;
    if (--p == 0) break;
  }
  while (p < size && brk(p)) ++p;
  std::string text;
  while (p < size && !brk(p) && text.size() < 255) text += f[static_cast<size_t>(p++)];
  return text;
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
    ASSERT_EQ(PickTaglineAt(file, start).str(), ModelPick(content, start)) << start;
  file.Close();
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
