#include "view/cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/palette.h"

namespace view {
namespace {

struct GoodArgsCase {
  std::vector<std::string_view> args;
  std::optional<std::string> palette;
  bool html;
  bool help;
  std::string message;
};

TEST(CliTest, ParsesGoodCommandLines) {
  const GoodArgsCase cases[] = {
      {{}, std::nullopt, false, false, "-"},
      {{"-"}, std::nullopt, false, false, "-"},
      {{"m.msg"}, std::nullopt, false, false, "m.msg"},
      {{"--html", "m.msg"}, std::nullopt, true, false, "m.msg"},
      {{"m.msg", "--html"}, std::nullopt, true, false, "m.msg"},
      {{"--palette", "p.txt", "m.msg"}, "p.txt", false, false, "m.msg"},
      {{"--palette=p.txt", "--html"}, "p.txt", true, false, "-"},
      {{"--palette", "--html"}, "--html", false, false, "-"},  // the option's argument
      {{"--", "--html"}, std::nullopt, false, false, "--html"},
      {{"--help"}, std::nullopt, false, true, "-"},
      {{"-h", "x"}, std::nullopt, false, true, "x"},
  };
  for (const GoodArgsCase& c : cases) {
    std::string name;
    for (std::string_view a : c.args) name += std::string(a) + " ";
    SCOPED_TRACE(name);
    ParsedArgs parsed = ParseArgs(c.args);
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    EXPECT_EQ(parsed.options->palette_path, c.palette);
    EXPECT_EQ(parsed.options->html, c.html);
    EXPECT_EQ(parsed.options->help, c.help);
    EXPECT_EQ(parsed.options->message_path, c.message);
  }
}

struct BadArgsCase {
  std::vector<std::string_view> args;
  const char* error_part;
};

TEST(CliTest, RejectsBadCommandLines) {
  const BadArgsCase cases[] = {
      {{"--colour"}, "unknown option: --colour"},
      {{"-x", "m.msg"}, "unknown option: -x"},
      {{"--palette"}, "needs a file"},
      {{"--palette="}, "needs a file"},
      {{"a.msg", "b.msg"}, "more than one"},
      {{"-", "b.msg"}, "more than one"},
      {{"--columns"}, "--columns needs a number"},
      {{"--columns", "-1"}, "from 0 to 10000, not \"-1\""},
      {{"--columns=80x"}, "not \"80x\""},
      {{"--columns="}, "not \"\""},
      {{"--columns", "10001"}, "not \"10001\""},
      {{"--html", "--plain"}, "exclude each other"},
  };
  for (const BadArgsCase& c : cases) {
    SCOPED_TRACE(c.error_part);
    ParsedArgs parsed = ParseArgs(c.args);
    EXPECT_FALSE(parsed.options.has_value());
    EXPECT_NE(parsed.error.find(c.error_part), std::string::npos) << parsed.error;
  }
}

TEST(CliTest, ColumnsPlainAndVersion) {
  struct Case {
    std::vector<std::string_view> args;
    int columns;
    bool plain;
    bool version;
  };
  const Case cases[] = {
      {{}, 80, false, false},
      {{"--columns", "40", "m.msg"}, 40, false, false},
      {{"--columns=0"}, 0, false, false},
      {{"--columns", "10000"}, 10000, false, false},
      {{"--plain", "--columns=132"}, 132, true, false},
      {{"--version"}, 80, false, true},
  };
  for (const Case& c : cases) {
    ParsedArgs parsed = ParseArgs(c.args);
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    EXPECT_EQ(parsed.options->columns, c.columns);
    EXPECT_EQ(parsed.options->plain, c.plain);
    EXPECT_EQ(parsed.options->version, c.version);
  }
  EXPECT_EQ(VersionText(), std::string("huemark-view ") + HUEMARK_VERSION + "\n");
}

TEST(CliTest, HelpListsOptionsAndDefaultPalette) {
  std::string help = HelpText();
  EXPECT_TRUE(help.starts_with(UsageLine()));
  for (const char* option :
       {"--palette", "--html", "--plain", "--columns", "--help", "--version"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  const Palette& palette = DefaultPalette();
  for (int digit = 0; digit < 10; ++digit) {
    const PaletteEntry& entry = palette.entries[digit];
    std::string line = "  " + std::to_string(digit) + "  " + entry.params + " ";
    size_t at = help.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    size_t end = help.find('\n', at);
    EXPECT_NE(help.substr(at, end - at).find(entry.description), std::string::npos) << digit;
  }
}

}  // namespace
}  // namespace view
