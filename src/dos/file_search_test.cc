#include "dos/file_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dos/system.h"
#include "support/child_run.h"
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
    EXPECT_EQ(SearchCandidates("chain.txt", c.list), c.candidates) << c.what;
}

TEST(SearchCandidates, NameIsAppendedUnchanged) {
  EXPECT_EQ(SearchCandidates("Sub/CHAIN.TXT", "/a"), Names{"/a/Sub/CHAIN.TXT"});
  EXPECT_EQ(SearchCandidates("", "/a"), Names{"/a/"});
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
  static std::string Join(const std::vector<std::string>& entries) {
    std::string list;
    for (size_t i = 0; i < entries.size(); ++i) list += (i > 0 ? ":" : "") + entries[i];
    return list;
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
  EXPECT_EQ(Search("chain.txt", A() + ":" + B()), "chain.txt");
  EXPECT_EQ(Search("./chain.txt", A()), "./chain.txt");
  EXPECT_EQ(Search(A() + "/chain.txt", B()), A() + "/chain.txt");
}

TEST_F(SearchFileTest, ThenTheListLeftToRightSpelledAsBuilt) {
  WriteFile(A() + "/chain.txt", "x");
  WriteFile(B() + "/chain.txt", "x");
  WriteFile(B() + "/only-b.txt", "x");
  struct Case {
    std::string name;
    std::string list;
    std::string found;
  } cases[] = {
      {"chain.txt", A() + ":" + B(), A() + "/chain.txt"},
      {"chain.txt", B() + "/:" + A(), B() + "/chain.txt"},
      {"only-b.txt", A() + ":" + B() + "/", B() + "/only-b.txt"},
      {"only-b.txt", Join({"", A(), "", B()}), B() + "/only-b.txt"},
      {"only-b.txt", "../b", "../b/only-b.txt"},
      {"nowhere.txt", A() + ":" + B(), ""},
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
  EXPECT_EQ(Search("chain.txt", A() + ":" + B()), B() + "/chain.txt");
}

TEST_F(SearchFileTest, AFileThatCannotBeReadStillCounts) {
  WriteFile(A() + "/chain.txt", "secret", 0000);
  EXPECT_EQ(Search("chain.txt", A() + ":" + B()), A() + "/chain.txt");
  WriteFile(dir_ / "cwd/locked.txt", "secret", 0000);
  EXPECT_EQ(Search("locked.txt", A()), "locked.txt");
}

// Records which names the search asks about, answering as told.
class RecordingIsFile : public SystemWrapper {
 public:
  explicit RecordingIsFile(Names files) : SystemWrapper(&OperatingSystem()), files_(files) {}
  bool IsFile(const std::string& path) override {
    asked.push_back(path);
    for (const std::string& f : files_)
      if (f == path) return true;
    return false;
  }
  Names asked;

 private:
  Names files_;
};

TEST(SearchFile, TriesTheNameThenEachCandidateAndStopsAtTheFirstFound) {
  struct Case {
    Names files;
    std::string list;
    std::string found;
    Names asked;
  } cases[] = {
      {{}, "/util:/d", "", {"chain.txt", "/util/chain.txt", "/d/chain.txt"}},
      {{"chain.txt", "/util/chain.txt"}, "/util:/d", "chain.txt", {"chain.txt"}},
      {{"/util/chain.txt", "/d/chain.txt"},
       "/util:/d",
       "/util/chain.txt",
       {"chain.txt", "/util/chain.txt"}},
      {{"/d/chain.txt"},
       "/util:/d",
       "/d/chain.txt",
       {"chain.txt", "/util/chain.txt", "/d/chain.txt"}},
      {{"/util/chain.txt"}, "", "", {"chain.txt"}},
  };
  for (const Case& c : cases) {
    RecordingIsFile recording(c.files);
    ScopedSystem use(&recording);
    EXPECT_EQ(SearchFile("chain.txt", c.list), c.found) << c.list;
    EXPECT_EQ(recording.asked, c.asked) << c.list;
  }
}

}  // namespace
}  // namespace dos
