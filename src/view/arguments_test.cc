#include "view/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace view {
namespace {

constexpr KnownOption kKnownOptions[] = {{"--flag"}, {"-f"}, {"--file", "a file name"}};

// The words read back as one line: options as name=value, then the files.
std::string Shown(const Arguments& read) {
  std::string text;
  for (const GivenOption& option : read.options) {
    text.append(option.name);
    text.append("=");
    text.append(option.value);
    text.append(" ");
  }
  text.append("|");
  for (std::string_view file : read.files) {
    text.append(" ");
    text.append(file);
  }
  return text;
}

TEST(ArgumentsTest, SplitsOptionsFromFiles) {
  struct Case {
    std::vector<std::string_view> words;
    std::string shown;
  };
  const Case cases[] = {
      {{}, "|"},
      {{"a", "b"}, "| a b"},
      {{"-"}, "| -"},  // standard input, not an option
      {{"--flag", "a", "-f"}, "--flag= -f= | a"},
      {{"--file", "x", "a"}, "--file=x | a"},
      {{"--file=x"}, "--file=x |"},
      {{"--file="}, "--file= |"},                 // an empty value, for the program to judge
      {{"--file", "--flag"}, "--file=--flag |"},  // the value, whatever it looks like
      {{"--", "--flag", "-f"}, "| --flag -f"},
      {{"a", "--", "--"}, "| a --"},
  };
  for (const Case& c : cases) {
    Arguments read = ReadArguments(c.words, kKnownOptions);
    EXPECT_EQ(read.error, "") << c.shown;
    EXPECT_EQ(Shown(read), c.shown);
  }
}

TEST(ArgumentsTest, NamesTheFirstWordItCannotRead) {
  struct Case {
    std::vector<std::string_view> words;
    std::string error;
  };
  const Case cases[] = {
      {{"--nope", "a"}, "unknown option: --nope"}, {{"a", "-x", "--nope"}, "unknown option: -x"},
      {{"--flag=1"}, "unknown option: --flag=1"},  // it takes no value
      {{"--fil"}, "unknown option: --fil"},        {{"--file"}, "--file needs a file name"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadArguments(c.words, kKnownOptions).error, c.error);
}

}  // namespace
}  // namespace view
