// Inputs a board should never send but sometimes does: directories where
// files belong, empty files, binary garbage, endless settings lines, a
// taglines file that goes away mid-run, and a disk that fills up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "dos/system.h"
#include "run_results.h"
#include "support/built_program.h"
#include "support/child_run.h"
#include "support/reference_tagline.h"

namespace reliability {
namespace {

const std::string kTagline = "Odd tagline";
const std::string kMessage = "Hi |14there\r\n[ok]\r\n";

class OddInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Write("settings.txt", "7\r\n3\r\n.\r\n");
    Write("Taglines.Txt", kTagline + "\r\n");
    Write("chain.txt", "1\r\n2\r\nOdd Caller\r\n");
    Write("input.msg", kMessage);
  }

  void Write(const std::string& name, const std::string& bytes) {
    testing_support::WriteFile(dir_ / name, bytes);
  }
  std::string Read(const std::string& name) const { return ReadFile(dir_ / name); }
  bool Has(const std::string& name) const { return testing_support::Exists(dir_ / name); }

  Outcome Huemark(std::vector<std::string> args) const {
    Invocation in;
    in.cwd = dir_.path();
    in.args = std::move(args);
    return testing_support::RunBinary(testing_support::BuiltProgram("huemark"), in);
  }

  TempDir dir_;
};

struct DirectoryCase {
  const char* name;
  const char* directory;  // made a directory before the run
  std::vector<std::string> args;
  int code;
};

void PrintTo(const DirectoryCase& c, std::ostream* os) {
  *os << c.name;
}

class DirectoryInsteadOfFileTest : public OddInputTest,
                                   public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(DirectoryInsteadOfFileTest, EndsWithTheFailureCodeAndTouchesNothing) {
  const DirectoryCase& c = GetParam();
  testing_support::MakeDir(dir_ / c.directory);
  Write(std::string(c.directory) + "/inside.txt", "kept");
  auto before = testing_support::FilesIn(dir_.path());
  Outcome r = Huemark(c.args);
  EXPECT_TRUE(r.exited && r.status == c.code) << Describe(r);
  EXPECT_EQ(r.out, kBanner + FailureOutput(c.code));
  EXPECT_EQ(testing_support::FilesIn(dir_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryInsteadOfFileTest,
    ::testing::Values(
        DirectoryCase{"MessageIsADirectory", "in/input.msg", {"in/input.msg", "settings.txt"}, 5},
        DirectoryCase{"SettingsIsADirectory", "conf", {"input.msg", "conf"}, 5},
        DirectoryCase{"MessageUnderTheMessage", "x", {"input.msg/input.msg", "settings.txt"}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

struct EmptyCase {
  const char* name;
  const char* file;  // made empty before the run
  std::string message_after;
  std::string out;
};

void PrintTo(const EmptyCase& c, std::ostream* os) {
  *os << c.name;
}

class EmptyFileTest : public OddInputTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyFileTest, IsReadAsNothing) {
  const EmptyCase& c = GetParam();
  Write(c.file, "");
  Outcome r = Huemark({"input.msg", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(Read("input.msg"), c.message_after);
  EXPECT_FALSE(Has(kTempName));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyFileTest,
    ::testing::Values(
        EmptyCase{"Message", "input.msg", "\0037" + reference::FramedTagline("\0033", kTagline),
                  kBanner + Thanks("Odd Caller")},
        // No colours at all, and the taglines only in the current directory.
        EmptyCase{"Settings", "settings.txt",
                  ColourisedWithTagline(kMessage, "\003", "\003", kTagline),
                  kBanner + Thanks("Odd Caller")},
        EmptyCase{"Taglines", "Taglines.Txt", ColourisedWithTagline(kMessage, "\0037", "\0033", ""),
                  kBanner + Thanks("Odd Caller")},
        EmptyCase{"Chain", "chain.txt", ColourisedWithTagline(kMessage, "\0037", "\0033", kTagline),
                  kBanner + Thanks("")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OddInputTest, TaglinesOfOneByteGiveThatByte) {
  Write("Taglines.Txt", "X");
  Outcome r = Huemark({"input.msg", "settings.txt"});
  EXPECT_TRUE(r.exited && r.status == 0) << Describe(r);
  EXPECT_EQ(Read("input.msg"), ColourisedWithTagline(kMessage, "\0037", "\0033", "X"));
}

// Random bytes of every value, 0, 26, 27 and "|" among them.
std::string Garbage(size_t size, uint32_t seed, bool without_end_mark, bool many_pipes) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    unsigned value = random() % 256;
    if (many_pipes && value % 3 == 0) value = (value % 2) ? '|' : '0' + value % 10;
    if (without_end_mark && value == 26) value = 27;
    c = static_cast<char>(value);
  }
  if (without_end_mark) bytes[size - 1000] = 26;  // near the end: what follows is dropped
  return bytes;
}

TEST_F(OddInputTest, BinaryGarbageIsCopiedByteForByteWithPipeCodesTranslated) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"every byte value", Garbage(200000, 1, false, false)},
      {"no end mark till near the end", Garbage(300000, 2, true, false)},
      {"pipes and digits everywhere", Garbage(300000, 3, true, true)},
  };
  for (const Case& c : cases) {
    Write("input.msg", c.bytes);
    Outcome r = Huemark({"input.msg", "settings.txt"});
    EXPECT_TRUE(r.exited && r.status == 0) << c.name << ": " << Describe(r);
    std::string want = ColourisedWithTagline(c.bytes, "\0037", "\0033", kTagline);
    EXPECT_TRUE(Read("input.msg") == want) << c.name;
  }
}

TEST_F(OddInputTest, ASettingsLineOfMegabytesIsCutAndTheNextLinesStillRead) {
  const std::string huge(4u << 20, 'c');
  struct Case {
    const char* name;
    std::string settings;
    std::string line_colour, tag_colour;
  } cases[] = {
      {"CR LF line ends", huge + "\r\n4\r\n.\r\n", "\003" + huge.substr(0, 254), "\0034"},
      {"colour line huge too", "1\r\n" + huge + "\r\n.\r\n", "\0031", "\003" + huge.substr(0, 254)},
      // LF only: the whole file is line 1; the taglines are found in the
      // current directory.
      {"LF line ends", huge + "\n4\n.\n", "\003" + huge.substr(0, 254), "\003"},
  };
  for (const Case& c : cases) {
    Write("input.msg", kMessage);
    Write("settings.txt", c.settings);
    Outcome r = Huemark({"input.msg", "settings.txt"});
    EXPECT_TRUE(r.exited && r.status == 0) << c.name << ": " << Describe(r);
    EXPECT_EQ(Read("input.msg"),
              ColourisedWithTagline(kMessage, c.line_colour, c.tag_colour, kTagline))
        << c.name;
  }
}

// Removes the taglines file just after the program has made sure it is
// there, as a sysop tidying up at the wrong moment would.
class VanishingTaglines : public dos::SystemWrapper {
 public:
  using SystemWrapper::SystemWrapper;
  bool IsFile(const std::string& path) override {
    bool found = target()->IsFile(path);
    if (found && path.size() >= 12 && path.compare(path.size() - 12, 12, "Taglines.Txt") == 0)
      unlink(path.c_str());
    return found;
  }
};

TEST_F(OddInputTest, TaglinesRemovedAfterTheCheckEndTheRunWithCode2) {
  for (const char* tag_dir : {".", "tags"}) {
    if (std::string(tag_dir) == "tags") {
      unlink((dir_ / "Taglines.Txt").c_str());
      testing_support::MakeDir(dir_ / "tags");
      Write("tags/Taglines.Txt", kTagline + "\r\n");
    }
    Write("settings.txt", std::string("7\r\n3\r\n") + tag_dir + "\r\n");
    Invocation in;
    in.cwd = dir_.path();
    in.args = {"input.msg", "settings.txt"};
    VanishingTaglines system(&dos::OperatingSystem());
    Outcome r = testing_support::RunHuemarkInChild(in, &system);
    EXPECT_TRUE(r.exited && r.status == 2) << tag_dir << ": " << Describe(r);
    EXPECT_EQ(r.out, kBanner + FailureOutput(2)) << tag_dir;
    EXPECT_EQ(Read("input.msg"), kMessage) << tag_dir;
  }
}

// A small tmpfs, for a disk that fills up; needs root.
class SmallDisk {
 public:
  explicit SmallDisk(const char* size) {
    if (geteuid() != 0) {
      why_not_ = "needs root to mount a small tmpfs";
      return;
    }
    std::string options = std::string("size=") + size;
    if (mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
      why_not_ = std::string("cannot mount a tmpfs: ") + strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_) umount2(dir_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  std::string operator/(std::string_view name) const { return dir_ / name; }
  const std::string& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  bool mounted_ = false;
  std::string why_not_;
};

struct Fingerprint {
  ino_t inode;
  off_t size;
  timespec modified;
  std::string pieces;  // the bytes at the places data was written
};

constexpr off_t kSparseSize = off_t{4} << 30;
constexpr off_t kDataAt[] = {0, 1 << 20, off_t{1} << 30, kSparseSize - 100};

Fingerprint Take(const std::string& path) {
  Fingerprint f{};
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return f;
  f.inode = st.st_ino;
  f.size = st.st_size;
  f.modified = st.st_mtim;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  for (off_t at : kDataAt) {
    char piece[64] = {};
    ssize_t n = pread(fd, piece, sizeof piece, at);
    f.pieces.append(piece, n > 0 ? static_cast<size_t>(n) : 0);
  }
  close(fd);
  return f;
}

bool operator==(const Fingerprint& a, const Fingerprint& b) {
  return a.inode == b.inode && a.size == b.size && a.modified.tv_sec == b.modified.tv_sec &&
         a.modified.tv_nsec == b.modified.tv_nsec && a.pieces == b.pieces;
}

TEST(FullDisk, AMessageOfGigabytesOnAFullDiskEndsWithCode101AndStaysUntouched) {
  SmallDisk disk("8m");
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  testing_support::WriteFile(disk / "settings.txt", "7\r\n3\r\n.\r\n");
  testing_support::WriteFile(disk / "Taglines.Txt", kTagline + "\r\n");
  // Several GiB that take no room: mostly a hole, a line here and there.
  TempDir elsewhere;
  std::string message = elsewhere / "input.msg";
  int fd = open(message.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, kSparseSize), 0);
  for (off_t at : kDataAt) {
    const char line[] = "Some |14text [in] the hole\r\n";
    ASSERT_EQ(pwrite(fd, line, sizeof line - 1, at), static_cast<ssize_t>(sizeof line - 1));
  }
  close(fd);
  Fingerprint before = Take(message);

  Invocation in;
  in.cwd = disk.path();
  in.args = {message, "settings.txt"};
  Outcome r = testing_support::RunBinary(testing_support::BuiltProgram("huemark"), in);
  EXPECT_TRUE(r.exited && r.status == 101) << Describe(r);
  EXPECT_EQ(r.out, kBanner + FailureOutput(101));
  EXPECT_TRUE(Take(message) == before) << "the message was changed";
  EXPECT_EQ(FileNamesIn(elsewhere.path()), std::set<std::string>{"input.msg"});
}

TEST(FullDisk, NoRoomForTheCopyBesideAMessageOnAnotherFilesystemLeavesItAlone) {
  // The message fits on its small disk, but a second copy of it, as the
  // move across filesystems needs, does not.
  SmallDisk disk("8m");
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  TempDir work("/tmp");
  if (SameFilesystem(work.path(), disk.path()))
    GTEST_SKIP() << "the tmpfs is not another filesystem";
  testing_support::WriteFile(work / "settings.txt", "7\r\n3\r\n.\r\n");
  testing_support::WriteFile(work / "Taglines.Txt", kTagline + "\r\n");
  const std::string original = testing_support::Message(5u << 20, 9);
  testing_support::WriteFile(disk / "input.msg", original);

  Invocation in;
  in.cwd = work.path();
  in.args = {disk / "input.msg", "settings.txt"};
  Outcome r = testing_support::RunBinary(testing_support::BuiltProgram("huemark"), in);
  EXPECT_TRUE(r.exited && r.status == 101) << Describe(r);
  EXPECT_EQ(r.out, kBanner + FailureOutput(101));
  EXPECT_TRUE(ReadFile(disk / "input.msg") == original) << "the message was changed";
  EXPECT_EQ(FileNamesIn(disk.path()), std::set<std::string>{"input.msg"});
  // The colourised text is kept in the temporary file.
  EXPECT_TRUE(ReadFile(work / kTempName) ==
              ColourisedWithTagline(original, "\0037", "\0033", kTagline));
}

}  // namespace
}  // namespace reliability
