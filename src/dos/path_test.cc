#include "dos/path.h"

#include <gtest/gtest.h>

namespace dos {
namespace {

TEST(Path, DirectoryOfAndItsPrefix) {
  struct Case {
    const char* path;
    const char* directory;
    const char* prefix;
  } cases[] = {
      {"input.msg", ".", ""},
      {"", ".", ""},
      {"/input.msg", "/", "/"},
      {"/", "/", "/"},
      {"bbs/input.msg", "bbs", "bbs/"},
      {"/bbs/node1/input.msg", "/bbs/node1", "/bbs/node1/"},
      {"bbs/", "bbs", "bbs/"},
      {"./input.msg", ".", "./"},
      {"a//b", "a/", "a//"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
    EXPECT_EQ(DirectoryPrefixOf(c.path), c.prefix) << c.path;
  }
}

}  // namespace
}  // namespace dos
