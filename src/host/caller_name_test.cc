#include "host/caller_name.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

TEST(ChainFileName, OnlyInstanceTwoHasItsOwnName) {
  struct Case {
    std::string instance;
    const char* name;
  } cases[] = {
      {"2", "chain.002"}, {"02", "chain.txt"}, {"2 ", "chain.txt"}, {" 2", "chain.txt"},
      {"", "chain.txt"},  {"1", "chain.txt"},  {"3", "chain.txt"},  {"22", "chain.txt"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(ChainFileName(c.instance), c.name) << "'" << c.instance << "'";
}

}  // namespace
}  // namespace host
