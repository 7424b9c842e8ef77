/*
 * Counts, words and splits the line ends of text. The counter holds a CR back until the next byte
 * shows its kind, so a CR LF cut between two pieces still counts as one end.
 */
#include "check/line_ends.h"

namespace check {

void LineEndCounter::Add(std::string_view piece) {
  for (char byte : piece) {
    if (cr_pending_) {
      cr_pending_ = false;
      if (byte == '\n') {
        ++ends_.crlf;
        continue;
      }
      // The byte after a lone CR still gets its own look below: in CR CR LF the first CR counts as
      // lone and the second goes pending, to make a CR LF.
      ++ends_.cr;
    }
    if (byte == '\r') {
      cr_pending_ = true;
    } else if (byte == '\n') {
      ++ends_.lf;
    }
  }
}

LineEnds LineEndCounter::Total() const {
  LineEnds ends = ends_;
  // Counted in a copy, so the pending CR can still become a CR LF if another Add follows.
  if (cr_pending_) ++ends.cr;
  return ends;
}

LineEnds CountLineEnds(std::string_view bytes) {
  LineEndCounter counter;
  counter.Add(bytes);
  return counter.Total();
}

std::string Describe(const LineEnds& ends) {
  int kinds = (ends.crlf > 0) + (ends.cr > 0) + (ends.lf > 0);
  if (kinds == 0) return "no line ends";
  if (kinds > 1)
    return "mixed line ends (" + std::to_string(ends.crlf) + " CR LF, " + std::to_string(ends.lf) +
           " LF alone, " + std::to_string(ends.cr) + " CR alone)";
  if (ends.crlf > 0) return "CR LF line ends";
  if (ends.lf > 0) return "LF-only line ends";
  return "CR-only line ends";
}

std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    lines.push_back(bytes.substr(start, i - start));
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last line end is a line too; empty input gives no lines.
  if (start < bytes.size()) lines.push_back(bytes.substr(start));
  return lines;
}

}  // namespace check
