#include "dos/file_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dos/system.h"
#include "support/child_run.h"
#include "support/memory_system.h"
#include "support/scoped_chdir.h"
#include "support/scoped_system.h"
#include "support/temp_dir.h"

namespace dos {
namespace {

using testing_support::MakeDir;
using testing_support::ScopedChdir;
using testing_support::ScopedSystem;
using testing_support::TempDir;
using testing_support::WriteFile;
using Names = std::vector<std::string>;

TEST(SearchCandidates, Cases) {
  struct Case {
    const char* what;
    std::string list;
    Names candidates;
  } cases[] = {
      {"empty list gives none", "", {}},
      {"one entry", "/util", {"/util/chain.txt"}},
      {"entries in order, '/' only where missing", "/a:/b/", {"/a/chain.txt", "/b/chain.txt"}},
      {"relative entries", "bin:./etc/", {"bin/chain.txt", "./etc/chain.txt"}},
      {"root entry", "/", {"/chain.txt"}},
      {"empty entry gives the root", ":/a", {"/chain.txt", "/a/chain.txt"}},
      {"trailing empty entry", "/a:", {"/a/chain.txt", "/chain.txt"}},
      {"empty entries in the middle", "/a::/b", {"/a/chain.txt", "/chain.txt", "/b/chain.txt"}},
      {"a lone separator is two empty entries", ":", {"/chain.txt", "/chain.txt"}},
      {"entry ending in two slashes kept as it is", "/a//", {"/a//chain.txt"}},
      {"blanks are part of an entry", " /a : b", {" /a /chain.txt", " b/chain.txt"}},
      {"semicolons are not separators", "/a;/b", {"/a;/b/chain.txt"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SearchCandidates("chain.txt", c.list, kPosixPaths), c.candidates) << c.what;
}

TEST(SearchCandidates, WindowsSpelling) {
  struct Case {
    const char* what;
    std::string list;
    Names candidates;
  } cases[] = {
      {"a directory, then a drive's current directory",
       "C:\\UTIL;D:",
       {"C:\\UTIL\\chain.txt", "D:chain.txt"}},
      {"'\\' only where missing", "C:\\a;C:\\b\\", {"C:\\a\\chain.txt", "C:\\b\\chain.txt"}},
      {"a drive's root", "D:\\", {"D:\\chain.txt"}},
      {"empty entry gives the root of the current drive",
       ";C:\\a",
       {"\\chain.txt", "C:\\a\\chain.txt"}},
      {"a '/' at the end still gets a '\\'", "C:/a/", {"C:/a/\\chain.txt"}},
      {"colons are not separators", "C:\\a:b", {"C:\\a:b\\chain.txt"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SearchCandidates("chain.txt", c.list, kWindowsPaths), c.candidates) << c.what;
}

TEST(SearchCandidates, NameIsAppendedUnchanged) {
  EXPECT_EQ(SearchCandidates("Sub/CHAIN.TXT", "/a", kPosixPaths), Names{"/a/Sub/CHAIN.TXT"});
  EXPECT_EQ(SearchCandidates("", "/a", kPosixPaths), Names{"/a/"});
}

// The layout the searches run over: the current directory and two list
// directories, a and b.
class SearchFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDir(dir_ / "cwd");
    MakeDir(dir_ / "a");
    MakeDir(dir_ / "b");
  }
  std::string A() const { return dir_ / "a"; }
  std::string B() const { return dir_ / "b"; }
  // A directory list and a candidate, spelled as this system spells them.
  static std::string Join(const std::vector<std::string>& entries) {
    std::string list;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) list += PlatformPaths().list_separator;
      list += entries[i];
    }
    return list;
  }
  static std::string In(const std::string& dir, const std::string& name) {
    return dir + PlatformPaths().separator + name;
  }
  std::string Search(const std::string& name, const std::string& list) {
    ScopedChdir in(dir_ / "cwd");
    return SearchFile(name, list);
  }

  TempDir dir_;
};

TEST_F(SearchFileTest, NameAsGivenComesFirst) {
  WriteFile(dir_ / "cwd/chain.txt", "x");
  WriteFile(A() + "/chain.txt", "x");
  EXPECT_EQ(Search("chain.txt", Join({A(), B()})), "chain.txt");
  EXPECT_EQ(Search(In(".", "chain.txt"), A()), In(".", "chain.txt"));
  EXPECT_EQ(Search(In(A(), "chain.txt"), B()), In(A(), "chain.txt"));
}

TEST_F(SearchFileTest, ThenTheListLeftToRightSpelledAsBuilt) {
  WriteFile(A() + "/chain.txt", "x");
  WriteFile(B() + "/chain.txt", "x");
  WriteFile(B() + "/only-b.txt", "x");
  const std::string b_with_separator = B() + PlatformPaths().separator;
  struct Case {
    std::string name;
    std::string list;
    std::string found;
  } cases[] = {
      {"chain.txt", Join({A(), B()}), In(A(), "chain.txt")},
      {"chain.txt", Join({b_with_separator, A()}), b_with_separator + "chain.txt"},
      {"only-b.txt", Join({A(), b_with_separator}), b_with_separator + "only-b.txt"},
      {"only-b.txt", Join({"", A(), "", B()}), In(B(), "only-b.txt")},
      {"only-b.txt", In("..", "b"), In(In("..", "b"), "only-b.txt")},
      {"nowhere.txt", Join({A(), B()}), ""},
      {"chain.txt", "", ""},
      {"only-b.txt", A(), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Search(c.name, c.list), c.found) << c.name << " in " << c.list;
}

TEST_F(SearchFileTest, ADirectoryOfTheSameNameNeverMatches) {
  MakeDir(dir_ / "cwd/chain.txt");
  MakeDir(A() + "/chain.txt");
  EXPECT_EQ(Search("chain.txt", A()), "");
  WriteFile(B() + "/chain.txt", "x");
  EXPECT_EQ(Search("chain.txt", Join({A(), B()})), In(B(), "chain.txt"));
}

TEST_F(SearchFileTest, AFileThatCannotBeReadStillCounts) {
  WriteFile(A() + "/chain.txt", "secret", 0000);
  EXPECT_EQ(Search("chain.txt", Join({A(), B()})), In(A(), "chain.txt"));
  WriteFile(dir_ / "cwd/locked.txt", "secret", 0000);
  EXPECT_EQ(Search("locked.txt", A()), "locked.txt");
}

// A board copied from DOS spells its files in upper case. Where the file
// system itself tells spellings apart, the search still finds them, and
// prefers the exact spelling.
TEST_F(SearchFileTest, UpperCaseBoardFilesAreFoundWhereTheFileSystemTellsCaseApart) {
  WriteFile(dir_ / "cwd/probe.txt", "x");
  if (Search("PROBE.TXT", "") == "PROBE.TXT")
    GTEST_SKIP() << "this file system finds names without regard to case itself";
  WriteFile(dir_ / "cwd/TAGLINES.TXT", "x");
  WriteFile(A() + "/CHAIN.TXT", "x");
  WriteFile(B() + "/chain.txt", "x");
  WriteFile(B() + "/CHAIN.TXT", "x");
  WriteFile(B() + "/Only-B.txt", "x");
  WriteFile(B() + "/ONLY-B.TXT", "x");
  MakeDir(B() + "/DIR-FIRST.TXT");
  WriteFile(B() + "/Dir-First.txt", "x");
  struct Case {
    const char* what;
    std::string name;
    std::string list;
    std::string found;
  } cases[] = {
      {"the current directory, spelled as the file is", "Taglines.Txt", "", "TAGLINES.TXT"},
      {"a list directory", "chain.txt", A(), In(A(), "CHAIN.TXT")},
      {"an earlier directory's other spelling before a later exact one", "chain.txt",
       Join({A(), B()}), In(A(), "CHAIN.TXT")},
      {"the exact spelling is preferred", "chain.txt", B(), In(B(), "chain.txt")},
      {"the first other spelling in byte order", "only-b.txt", B(), In(B(), "ONLY-B.TXT")},
      {"a directory of that name is passed over", "dir-first.txt", B(), In(B(), "Dir-First.txt")},
      {"only ASCII letters fold", "chain_txt", A(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Search(c.name, c.list), c.found) << c.what;
}

// Records which names the search asks about and which directories it
// lists, answering as told.
class RecordingIsFile : public SystemWrapper {
 public:
  explicit RecordingIsFile(Names files, Names listing = {})
      : SystemWrapper(&OperatingSystem()), files_(files), listing_(listing) {}
  bool IsFile(const std::string& path) override {
    asked.push_back(path);
    for (const std::string& f : files_)
      if (f == path) return true;
    return false;
  }
  // Every directory holds the names of `listing`.
  int ListDirectory(const std::string& dir, std::vector<std::string>* names) override {
    listed.push_back(dir);
    *names = listing_;
    return 0;
  }
  Names asked;
  Names listed;

 private:
  Names files_;
  Names listing_;
};

// Lists and names in this system's spelling.
std::string L(const Names& entries) {
  std::string list;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) list += PlatformPaths().list_separator;
    list += entries[i];
  }
  return list;
}
std::string P(const std::string& dir, const std::string& name) {
  return dir + PlatformPaths().separator + name;
}
std::string D(const std::string& dir) {
  return dir + PlatformPaths().separator;
}

TEST(SearchFile, TriesTheNameThenEachCandidateAndStopsAtTheFirstFound) {
  struct Case {
    Names files;
    std::string list;
    std::string found;
    Names asked;
  } cases[] = {
      {{}, L({"u", "d"}), "", {"chain.txt", P("u", "chain.txt"), P("d", "chain.txt")}},
      {{"chain.txt", P("u", "chain.txt")}, L({"u", "d"}), "chain.txt", {"chain.txt"}},
      {{P("u", "chain.txt"), P("d", "chain.txt")},
       L({"u", "d"}),
       P("u", "chain.txt"),
       {"chain.txt", P("u", "chain.txt")}},
      {{P("d", "chain.txt")},
       L({"u", "d"}),
       P("d", "chain.txt"),
       {"chain.txt", P("u", "chain.txt"), P("d", "chain.txt")}},
      {{P("u", "chain.txt")}, "", "", {"chain.txt"}},
  };
  for (const Case& c : cases) {
    RecordingIsFile recording(c.files);
    ScopedSystem use(&recording);
    EXPECT_EQ(SearchFile("chain.txt", c.list), c.found) << c.list;
    EXPECT_EQ(recording.asked, c.asked) << c.list;
  }
}

TEST(SearchFile, ListsADirectoryOnlyWhenTheExactSpellingIsMissing) {
  struct Case {
    const char* what;
    Names files;
    Names listing;
    std::string list;
    std::string found;
    Names asked;
    Names listed;
  } cases[] = {
      {"found as spelled: nothing listed",
       {"chain.txt"},
       {"CHAIN.TXT"},
       L({"u"}),
       "chain.txt",
       {"chain.txt"},
       {}},
      {"another spelling in the current directory",
       {"CHAIN.TXT"},
       {"CHAIN.TXT", "other.txt"},
       L({"u"}),
       "CHAIN.TXT",
       {"chain.txt", "CHAIN.TXT"},
       {""}},
      {"another spelling in a list directory",
       {P("u", "Chain.Txt")},
       {"Chain.Txt"},
       L({"u"}),
       P("u", "Chain.Txt"),
       {"chain.txt", "Chain.Txt", P("u", "chain.txt"), P("u", "Chain.Txt")},
       {"", D("u")}},
      {"other spellings tried in byte order until one is a file",
       {P("u", "chain.TXT")},
       {"chain.TXT", "Chain.txt", "CHAIN.TXT"},
       L({"u"}),
       P("u", "chain.TXT"),
       {"chain.txt", "CHAIN.TXT", "Chain.txt", "chain.TXT", P("u", "chain.txt"),
        P("u", "CHAIN.TXT"), P("u", "Chain.txt"), P("u", "chain.TXT")},
       {"", D("u")}},
      {"names of another length or other letters are not asked about",
       {},
       {"chain.txt2", "chain.tx", "chain-txt", "CHAIN"},
       "",
       "",
       {"chain.txt"},
       {""}},
  };
  for (const Case& c : cases) {
    RecordingIsFile recording(c.files, c.listing);
    ScopedSystem use(&recording);
    EXPECT_EQ(SearchFile("chain.txt", c.list), c.found) << c.what;
    EXPECT_EQ(recording.asked, c.asked) << c.what;
    EXPECT_EQ(recording.listed, c.listed) << c.what;
  }
}

TEST(SearchFile, FindsInMemoryWhatWasWrittenThroughTheSystem) {
  testing_support::MemorySystem memory;
  ScopedSystem use(&memory);
  int handle = -1;
  ASSERT_EQ(Sys().Open(P("tags", "Taglines.Txt"), OpenMode::kCreate, &handle), 0);
  ASSERT_EQ(Sys().Write(handle, "tag\r\n", 5), 0);
  ASSERT_EQ(Sys().Close(handle), 0);
  EXPECT_EQ(SearchFile("Taglines.Txt", "tags"), P("tags", "Taglines.Txt"));
  EXPECT_EQ(SearchFile("TAGLINES.TXT", "tags"), P("tags", "Taglines.Txt"));
  EXPECT_EQ(SearchFile("Taglines.Txt", "elsewhere"), "");
}

}  // namespace
}  // namespace dos
