#include "check/report_text.h"

#include <gtest/gtest.h>

#include "check/findings.h"

namespace check {
namespace {

TEST(ReportTextTest, WrapsAtBlanksWithTheContinuationsIndented) {
  struct Case {
    std::string line;
    size_t columns;
    std::string wrapped;
  };
  const Case cases[] = {
      {"note: short", 20, "note: short\n"},
      {"note: one two three four", 14, "note: one two\n  three four\n"},
      {"note: exactly fits", 18, "note: exactly fits\n"},
      {"note: exactly fitsX", 18, "note: exactly\n  fitsX\n"},
      // A word longer than a line has one to itself.
      {"note: a verylongwordindeed b", 10, "note: a\n  verylongwordindeed\n  b\n"},
      // Columns, not bytes: "é" is two bytes of UTF-8 and one column.
      {"note: \xc3\xa9\xc3\xa9 ab", 11, "note: \xc3\xa9\xc3\xa9 ab\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrapped(c.line, c.columns, 2), c.wrapped) << c.line;
}

Report OneFinding(Severity severity, std::string text) {
  Report report;
  report.findings.push_back({severity, std::move(text)});
  return report;
}

TEST(ReportTextTest, OneFindingALineForPipesAndWrappedOnATerminal) {
  Report report = OneFinding(Severity::kProblem,
                             "the lock is odd; mend: " + Command("chmod 600 Huemark.lck") + " now");
  EXPECT_EQ(ReportText(report, false, 0),
            "problem: the lock is odd; mend: chmod 600 Huemark.lck now\n"
            "1 problem found: runs on this board would fail or posts look wrong.\n");
  // The command stays whole on its line; the others go under the text.
  EXPECT_EQ(ReportText(report, false, 40),
            "problem: the lock is odd; mend:\n"
            "         chmod 600 Huemark.lck now\n"
            "1 problem found: runs on this board\n"
            "  would fail or posts look wrong.\n");
}

TEST(ReportTextTest, NoControlByteOfAFindingReachesTheTerminal) {
  Report report = OneFinding(Severity::kNote, "taglines file: a\x1b]0;owned\x07/b\rc\x7f");
  for (int columns : {0, 30}) {
    std::string text = ReportText(report, false, columns);
    EXPECT_EQ(text.find_first_of("\x1b\x07\r\x7f"), std::string::npos) << columns;
    EXPECT_NE(text.find("a\\x1B]0;owned\\x07/b\\rc\\x7F\n"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace check
