// The line ends of a board's text file, counted by kind, and its lines as
// any line end splits them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace check {

struct LineEnds {
  size_t crlf = 0;
  size_t cr = 0;  // a CR with no LF after it
  size_t lf = 0;  // an LF with no CR in front of it
};

// Counts the line ends of bytes handed over piece by piece.
class LineEndCounter {
 public:
  void Add(std::string_view piece);
  // The counts once every piece is in.
  LineEnds Total() const;

 private:
  LineEnds ends_;
  bool cr_pending_ = false;  // the last piece ended with a CR
};

LineEnds CountLineEnds(std::string_view bytes);

// "CR LF line ends", "LF-only line ends", "mixed line ends (...)", ...
std::string Describe(const LineEnds& ends);

// The lines of `bytes`, split at every CR LF, lone CR and lone LF; a line
// end at the very end starts no further line.
std::vector<std::string_view> SplitLines(std::string_view bytes);

}  // namespace check
