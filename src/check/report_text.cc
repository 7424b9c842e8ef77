#include "check/report_text.h"

#include "view/palette.h"
#include "view/render_ansi.h"

namespace check {
namespace {

// A caller's screen, which the preview wraps to.
constexpr int kCallerColumns = 80;

const char* Label(Severity severity) {
  switch (severity) {
    case Severity::kProblem:
      return "problem: ";
    case Severity::kWarning:
      return "warning: ";
    case Severity::kNote:
      break;
  }
  return "note: ";
}

std::string Summary(int problems, int warnings) {
  if (problems > 0)
    return std::to_string(problems) + (problems == 1 ? " problem" : " problems") +
           " found: runs on this board would fail or posts look wrong.\n";
  std::string text = "No problems found";
  if (warnings > 0)
    text += " (" + std::to_string(warnings) + (warnings == 1 ? " warning" : " warnings") + ")";
  return text + ": runs on this board would succeed.\n";
}

std::string Preview(const Report& report) {
  if (!report.has_posted)
    return "\nThe message is not shown: a run would not get as far as posting it.\n";
  return "\nThe message as a run would post it (with one tagline picked at random):\n\n" +
         view::RenderAnsi(report.posted, view::DefaultPalette(), kCallerColumns);
}

}  // namespace

std::string ReportText(const Report& report, bool message_given) {
  std::string out;
  int problems = 0, warnings = 0;
  for (const Finding& finding : report.findings) {
    out += Label(finding.severity);
    out += finding.text;
    out += '\n';
    if (finding.severity == Severity::kProblem) ++problems;
    if (finding.severity == Severity::kWarning) ++warnings;
  }
  out += Summary(problems, warnings);
  if (message_given) out += Preview(report);
  return out;
}

}  // namespace check
