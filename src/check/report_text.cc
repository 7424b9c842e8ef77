/*
 * Lays out the report as text: the findings in the order they were collected, a summary drawn from
 * their counts and, if a message was given, its preview. Each finding has its control bytes made
 * visible before it is wrapped, and its unbroken marks turned into blanks after. A column count of
 * zero or less turns wrapping off for findings and summary, while the preview keeps to its own
 * fixed width.
 */
#include "check/report_text.h"

#include <algorithm>

#include "check/findings.h"
#include "check/quoting.h"
#include "view/palette.h"
#include "view/render_ansi.h"

namespace check {
namespace {

// A caller's screen, which the preview wraps to.
constexpr int kCallerColumns = 80;
// The narrowest column of text that wrapped findings are indented for.
constexpr size_t kNarrowest = 20;

// The label's length is also the indent of a finding's wrapped lines: nine columns for a problem
// or a warning, six for a note.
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

// The width of `text` on a UTF-8 terminal: its bytes less the
// continuation bytes of its characters.
size_t Columns(std::string_view text) {
  size_t columns = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++columns;
  return columns;
}

// A finding's text with any control byte shown, never sent (the blanks
// kept from wrapping stay for now).
std::string Shown(std::string_view text) {
  // Bytes from 0x80 up pass through, so UTF-8 text stays readable; Quoted on the whole text would
  // turn them into \xNN.
  std::string out;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 || byte == 0x7F) && c != kUnbroken)
      out += Quoted(std::string_view(&c, 1));
    else
      out += c;
  }
  return out;
}

std::string FindingLines(const Finding& finding, int columns) {
  std::string lines = Label(finding.severity) + Shown(finding.text);
  if (columns > 0) {
    // Under the text, unless that leaves too narrow a column.
    size_t indent = std::string_view(Label(finding.severity)).size();
    // With a nine-column label this takes effect below 29 columns: at 28 the indent drops to 2,
    // leaving 26 for text.
    if (static_cast<size_t>(columns) < indent + kNarrowest) indent = 2;
    lines = Wrapped(lines, static_cast<size_t>(columns), indent);
  } else {
    lines += '\n';
  }
  // Must come after Wrapped, which breaks at blanks: done earlier, a command could be split over
  // two lines.
  std::replace(lines.begin(), lines.end(), kUnbroken, ' ');
  return lines;
}

std::string Summary(int problems, int warnings) {
  // Once there is a problem, the warnings are left out of the summary.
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
  std::string text =
      "\nThe message as a run would post it (with one tagline picked at random):\n\n";
  const view::Palette& palette = view::DefaultPalette();
  if (report.unshown == 0) return text + view::RenderAnsi(report.posted, palette, kCallerColumns);
  std::string_view posted = report.posted;
  // Rendered in two parts, split where the tagline starts, so that the notice stands where the
  // bytes were left out.
  text += view::RenderAnsi(posted.substr(0, report.tagline_at), palette, kCallerColumns);
  text += "\n[... " + std::to_string(report.unshown) +
          " more bytes of the message, not shown here ...]\n\n";
  return text + view::RenderAnsi(posted.substr(report.tagline_at), palette, kCallerColumns);
}

}  // namespace

std::string Wrapped(std::string_view line, size_t columns, size_t indent) {
  std::string out;
  size_t used = 0;  // on the line being filled
  size_t start = 0;
  // Runs once more when `start` equals the size, so an empty line or a trailing blank still yields
  // its empty last word. After the last word `start` is one past the size, which ends the loop.
  while (start <= line.size()) {
    size_t end = std::min(line.find(' ', start), line.size());
    std::string_view word = line.substr(start, end - start);
    size_t width = Columns(word);
    // With 10 columns and indent 6, "note: abcd efg" fills 5, then 5 + 1 + 4 = 10, which fits;
    // "efg" would make 14 and moves to a new line, with 9 used. A word wider than the line is
    // never split and runs over.
    if (start == 0) {
      used = width;
    } else if (used + 1 + width <= columns) {
      out += ' ';
      used += 1 + width;
    } else {
      out += '\n';
      out.append(indent, ' ');
      used = indent + width;
    }
    out += word;
    start = end + 1;
  }
  return out + "\n";
}

std::string ReportText(const Report& report, bool message_given, int columns) {
  std::string out;
  int problems = 0, warnings = 0;
  for (const Finding& finding : report.findings) {
    out += FindingLines(finding, columns);
    if (finding.severity == Severity::kProblem) ++problems;
    if (finding.severity == Severity::kWarning) ++warnings;
  }
  std::string summary = Summary(problems, warnings);
  if (columns > 0) {
    // Wrapped adds its own line end; the summary's would otherwise stay in the last word and leave
    // an empty line.
    summary.pop_back();
    summary = Wrapped(summary, static_cast<size_t>(columns), 2);
  }
  out += summary;
  if (message_given) out += Preview(report);
  return out;
}

}  // namespace check
