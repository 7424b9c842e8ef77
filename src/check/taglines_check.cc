#include "check/taglines_check.h"

#include <cstdint>

#include "check/line_ends.h"
#include "check/quoting.h"
#include "dos/file_search.h"
#include "dos/path.h"
#include "run/run_state.h"
#include "tagline/pick_tagline.h"

namespace check {
namespace {

// The framed tagline line holds the frame's bytes besides the tag colour's
// own bytes and the tagline; all of it is cut at 255.
constexpr size_t kFrameBytes = tagline::kFrameOpening.size() + tagline::kFrameClosing.size();

// What the lines of the taglines file come to, counted as the bytes come
// piece by piece; lines are split as SplitLines splits them.
struct Tally {
  size_t taglines = 0, empty = 0, cut = 0, unframed = 0;
  size_t first_cut = 0, first_unframed = 0, ctrl_z = 0;  // line numbers, 0 for none
  LineEndCounter ends;
  bool last_unended = false;  // the last byte is no line end
};

class TallyLines {
 public:
  explicit TallyLines(size_t keeps_frame) : keeps_frame_(keeps_frame) {}

  void Add(std::string_view piece) {
    tally_.ends.Add(piece);
    if (!piece.empty()) tally_.last_unended = piece.back() != '\r' && piece.back() != '\n';
    for (char byte : piece) {
      if (cr_pending_) {
        cr_pending_ = false;
        if (byte == '\n') continue;
      }
      if (byte == '\r' || byte == '\n') {
        EndLine();
        cr_pending_ = byte == '\r';
      } else {
        ++length_;
        if (byte == dos::kEndOfText) ctrl_z_ = true;
      }
    }
  }

  Tally Total() {
    if (length_ > 0) EndLine();
    return tally_;
  }

 private:
  void EndLine() {
    ++number_;
    if (length_ == 0) {
      ++tally_.empty;
    } else {
      ++tally_.taglines;
      if (ctrl_z_ && tally_.ctrl_z == 0) tally_.ctrl_z = number_;
      if (length_ > dos::ShortString::kMax) {
        if (tally_.cut++ == 0) tally_.first_cut = number_;
      } else if (length_ > keeps_frame_) {
        if (tally_.unframed++ == 0) tally_.first_unframed = number_;
      }
    }
    length_ = 0;
    ctrl_z_ = false;
  }

  const size_t keeps_frame_;
  Tally tally_;
  uint64_t length_ = 0;  // of the line so far
  bool ctrl_z_ = false;  // in the line so far
  bool cr_pending_ = false;
  size_t number_ = 0;  // of the last line ended
};

void ReportTally(Findings& out, const Tally& tally, size_t keeps_frame) {
  if (tally.taglines == 0)
    out.Problem(
        "the taglines file holds no tagline: every post ends with an empty frame; mend: "
        "put one tagline a line in it");
  if (tally.empty > 0)
    out.Note(Counted(tally.empty, "empty line") +
             " in the taglines file: never picked; their bytes count for the tagline after them");
  if (tally.cut > 0)
    out.Warn(Counted(tally.cut, "tagline") + " over 255 bytes (the first on line " +
             std::to_string(tally.first_cut) +
             "): cut to 255 bytes, and the frame's end is lost; mend: shorten them");
  if (tally.unframed > 0)
    out.Warn(Counted(tally.unframed, "tagline") + " over " + std::to_string(keeps_frame) +
             " bytes (the first on line " + std::to_string(tally.first_unframed) +
             "): the framed line is cut at 255 bytes and loses its closing frame; mend: shorten "
             "them");
  if (tally.ctrl_z > 0)
    out.Warn("a Ctrl-Z (byte 26) in the tagline on line " + std::to_string(tally.ctrl_z) +
             ": a post that gets it ends there for readers of DOS text; mend: remove it");
}

void ReportLineEnds(Findings& out, const LineEnds& ends, bool last_unended) {
  if (ends.cr + ends.lf > 0)
    out.Note(
        "the taglines file is not all CR LF: huemark takes any CR or LF as a line break, so "
        "its taglines are picked right all the same");
  if (last_unended)
    out.Note(
        "the last tagline has no line end: its last two bytes never start a pick, so it "
        "comes up a little less often; mend: end it with CR LF");
}

std::string NameOf(const std::string& path) {
  return path.substr(dos::PlatformPaths().DirectoryLength(path));
}

// The run's own search, and where it found the file.
std::string Search(Findings& out, const std::string& dir_list) {
  std::string found = dos::SearchFile(run::kTaglinesName, dir_list);
  if (found.empty()) {
    std::string where = dir_list.empty() ? "in the working directory"
                                         : "in the working directory or the directories of "
                                           "settings line 3";
    out.Problem("no taglines file: no Taglines.Txt, in any case, " + where +
                ": every run writes \"" + Quoted(dir_list) +
                " Not Found!\", waits for Enter and ends with status 3, the message left as the "
                "caller wrote it; mend: put Taglines.Txt " +
                (dir_list.empty() ? "in the working directory" : "in a directory of line 3"));
    return found;
  }
  if (NameOf(found) != run::kTaglinesName)
    out.Note("the taglines file is spelled " + NameOf(found) + ": any case is found");
  if (dos::PlatformPaths().DirectoryLength(found) == 0 && !dir_list.empty() && dir_list != ".")
    out.Note(
        "the taglines file is in the working directory, which is searched before the "
        "directories of settings line 3");
  return found;
}

}  // namespace

std::string CheckTaglines(ReadOnlySystem& sys, Findings& out, const std::string& dir_list,
                          const dos::ShortString& tag_colour) {
  std::string found = Search(out, dir_list);
  if (found.empty()) return found;
  std::string text = "taglines file: " + found;
  if (IsNoPlainFile(sys, found)) {
    out.Note(text);
    out.Problem("the taglines file " + found + " is " + kNoPlainFile +
                ": a run finds nothing in it to pick, so every post ends with an empty frame; "
                "mend: put a plain file of taglines there");
    return {};
  }
  // The longest tagline that keeps its closing frame.
  size_t keeps_frame = dos::ShortString::kMax - kFrameBytes - tag_colour.size();
  TallyLines lines(keeps_frame);
  int code = sys.ReadPieces(found, [&](std::string_view piece) {
    lines.Add(piece);
    return true;
  });
  if (code != 0) {
    out.Note(text);
    out.Problem("cannot read the taglines file " + found + ": " + CodeReason(code) +
                ": every run ends with " + FailureQuoted(code) +
                " after the copy, the message left as it was; mend: let the board's user read it");
    return {};
  }
  Tally tally = lines.Total();
  LineEnds ends = tally.ends.Total();
  out.Note(text + ": " + Counted(tally.taglines, "tagline") + ", " + Describe(ends));
  ReportTally(out, tally, keeps_frame);
  ReportLineEnds(out, ends, tally.last_unended);
  return found;
}

}  // namespace check
