#include "dos/path.h"

#include <gtest/gtest.h>

#include <string>

namespace dos {
namespace {

TEST(Path, DirectoryLength) {
  struct Case {
    const PathRules* rules;
    std::string path;
    size_t length;
  } cases[] = {
      {&kPosixPaths, "chain.txt", 0},
      {&kPosixPaths, "/chain.txt", 1},
      {&kPosixPaths, "a/b/chain.txt", 4},
      {&kPosixPaths, "D:chain.txt", 0},
      {&kPosixPaths, "a\\chain.txt", 0},
      {&kWindowsPaths, "chain.txt", 0},
      {&kWindowsPaths, "\\chain.txt", 1},
      {&kWindowsPaths, "C:\\BBS\\chain.txt", 7},
      {&kWindowsPaths, "C:\\BBS/sub/chain.txt", 11},
      {&kWindowsPaths, "D:chain.txt", 2},
      {&kWindowsPaths, "D:", 2},
      {&kWindowsPaths, "chain.txt:x", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rules->DirectoryLength(c.path), c.length) << c.path;
}

TEST(Path, DirectoryOfAndItsPrefix) {
  struct Case {
    const PathRules* rules;
    const char* path;
    const char* directory;
    const char* prefix;
  } cases[] = {
      {&kPosixPaths, "input.msg", ".", ""},
      {&kPosixPaths, "", ".", ""},
      {&kPosixPaths, "/input.msg", "/", "/"},
      {&kPosixPaths, "/", "/", "/"},
      {&kPosixPaths, "bbs/input.msg", "bbs", "bbs/"},
      {&kPosixPaths, "/bbs/node1/input.msg", "/bbs/node1", "/bbs/node1/"},
      {&kPosixPaths, "bbs/", "bbs", "bbs/"},
      {&kPosixPaths, "./input.msg", ".", "./"},
      {&kPosixPaths, "a//b", "a/", "a//"},
      {&kPosixPaths, "D:input.msg", ".", ""},
      {&kPosixPaths, "bbs\\input.msg", ".", ""},
      {&kWindowsPaths, "input.msg", ".", ""},
      {&kWindowsPaths, "\\input.msg", "\\", "\\"},
      {&kWindowsPaths, "/input.msg", "/", "/"},
      {&kWindowsPaths, "C:\\BBS\\input.msg", "C:\\BBS", "C:\\BBS\\"},
      {&kWindowsPaths, "C:\\BBS/node1\\input.msg", "C:\\BBS/node1", "C:\\BBS/node1\\"},
      {&kWindowsPaths, "C:\\input.msg", "C:\\", "C:\\"},
      {&kWindowsPaths, "D:input.msg", "D:", "D:"},
      {&kWindowsPaths, "D:", "D:", "D:"},
      {&kWindowsPaths, "D:node1\\input.msg", "D:node1", "D:node1\\"},
      {&kWindowsPaths, "\\\\host\\share\\input.msg", "\\\\host\\share", "\\\\host\\share\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectoryOf(c.path, *c.rules), c.directory) << c.path;
    EXPECT_EQ(DirectoryPrefixOf(c.path, *c.rules), c.prefix) << c.path;
  }
}

TEST(Path, ThePlatformsRules) {
#ifdef _WIN32
  EXPECT_EQ(&PlatformPaths(), &kWindowsPaths);
#else
  EXPECT_EQ(&PlatformPaths(), &kPosixPaths);
#endif
}

}  // namespace
}  // namespace dos
