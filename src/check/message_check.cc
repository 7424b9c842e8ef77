#include "check/message_check.h"

#include <algorithm>
#include <cstdint>

#include "colour/colourise.h"
#include "dos/failure_code.h"
#include "dos/host_colour.h"
#include "dos/path.h"
#include "dos/short_string.h"
#include "dos/text_reader.h"
#include "dos/text_writer.h"
#include "run/directory_lock.h"
#include "run/run_state.h"
#include "tagline/pick_tagline.h"

namespace check {
namespace {

// Whether a run could read the message and put its result in its place.
void CheckReplaceable(ReadOnlySystem& sys, Findings& out, const std::string& path) {
  if (!dos::ContainsText(path, run::kMessageMark))
    out.Note("the message path lacks \"" + std::string(run::kMessageMark) +
             "\": as the board's argument 1 huemark would refuse it with status 2; it is "
             "checked all the same");
  for (const char* name : {run::kTempName, run::kLockName})
    if (sys.SameFile(path, name))
      out.Problem("the message file " + path + " is " + name +
                  " under another name: a run on it ends with " +
                  FailureQuoted(dos::kAccessDenied) +
                  ", the message unchanged; mend: give the board's message file");
  if (sys.CheckErasable(path) != 0)
    out.Problem("the message file " + path + " is read-only: a run on it ends with " +
                FailureQuoted(dos::kAccessDenied) +
                ", the message unchanged; mend: let its owner write it (" + Command("chmod u+w") +
                ")");
  if (!sys.Inspect(dos::DirectoryOf(path)).writable)
    out.Problem("this user cannot make files in the message's directory: a run on it ends with " +
                FailureQuoted(dos::kAccessDenied) +
                ", the message unchanged; mend: give the board's user write permission there");
}

// What the message holds, found as its bytes come piece by piece: the
// message itself is never held whole, whatever its size.
struct MessageFacts {
  bool framed = false;        // holds the tagline frame's opening
  bool colour_codes = false;  // holds the byte 3 or an ANSI escape's lead-in
  uint64_t size = 0;
  uint64_t ctrl_z = kNone;        // where the first Ctrl-Z is
  bool copied_ends_line = false;  // the last byte before it (or of all) is an LF
  std::string head;               // the first kPreviewBytes
  static constexpr uint64_t kNone = UINT64_MAX;
};

// The most of the message the preview shows.
constexpr size_t kPreviewBytes = 64 * 1024;

class ScanMessage {
 public:
  // The longest text looked for, less one byte.
  static constexpr size_t kCarried = tagline::kFrameOpening.size() - 1;

  void Add(std::string_view piece) {
    if (facts_.head.size() < kPreviewBytes)
      facts_.head.append(piece.substr(0, kPreviewBytes - facts_.head.size()));
    // The last bytes of the piece before go in front of this one's, so
    // that a text split between the two is found.
    std::string joined = carry_;
    joined.append(piece.substr(0, std::min(piece.size(), kCarried)));
    Look(joined);
    Look(piece);
    if (facts_.ctrl_z == MessageFacts::kNone) {
      size_t at = piece.find(dos::kEndOfText);
      std::string_view copied = piece.substr(0, at);
      if (!copied.empty()) facts_.copied_ends_line = copied.back() == '\n';
      if (at != std::string_view::npos) facts_.ctrl_z = facts_.size + at;
    }
    facts_.size += piece.size();
    std::string tail = carry_;
    tail.append(piece.substr(piece.size() - std::min(piece.size(), kCarried)));
    carry_ = tail.substr(tail.size() - std::min(tail.size(), kCarried));
  }
  MessageFacts& Facts() { return facts_; }

 private:
  void Look(std::string_view bytes) {
    if (bytes.find(tagline::kFrameOpening) != std::string_view::npos) facts_.framed = true;
    if (bytes.find(dos::kHostColour) != std::string_view::npos ||
        bytes.find("\x1b[") != std::string_view::npos)
      facts_.colour_codes = true;
  }

  MessageFacts facts_;
  std::string carry_;
};

void CheckColourCodes(Findings& out, const MessageFacts& facts) {
  if (facts.framed) {
    out.Problem(
        "the message looks colourised already: it holds Huemark's tagline frame; a run "
        "on it puts colour codes into its escapes, breaking them, and adds a second "
        "tagline; mend: never run huemark twice on one message");
  } else if (facts.colour_codes) {
    out.Warn(
        "the message holds colour codes already (the byte 3 or ANSI escapes): if huemark "
        "made them, a second run breaks them and adds a second tagline; mend: run huemark only "
        "on the message as the caller wrote it");
  }
}

// Where the copy stops, and where the tagline goes.
void CheckEnd(Findings& out, const MessageFacts& facts) {
  bool copied_any = facts.ctrl_z == MessageFacts::kNone ? facts.size > 0 : facts.ctrl_z > 0;
  if (facts.ctrl_z != MessageFacts::kNone) {
    out.Warn("the message holds a Ctrl-Z (byte 26) at byte " + std::to_string(facts.ctrl_z + 1) +
             ": the copy stops there, what follows is not posted" +
             (copied_any && facts.copied_ends_line
                  ? ""
                  : ", and the tagline goes on the last line copied") +
             " (the caller's text: nothing on the board to mend)");
  } else if (copied_any && !facts.copied_ends_line) {
    out.Warn(
        "the message does not end with CR LF: the tagline goes on its last line, right "
        "after its text (the caller's text: nothing on the board to mend)");
  }
}

// The start of the message the preview shows, ended at a line end where
// there is one, and how many of the bytes a run would copy it leaves out.
uint64_t CutForPreview(MessageFacts& facts) {
  uint64_t copied = std::min(facts.size, facts.ctrl_z);
  if (copied <= facts.head.size()) return 0;
  size_t line_end = facts.head.rfind('\n');
  if (line_end != std::string::npos) facts.head.resize(line_end + 1);
  return copied - facts.head.size();
}

// The message as a run would post it: the copy with the line colour, then
// one tagline, made by the run's own code into memory from the message's
// start as pinned.
void Posted(ReadOnlySystem& sys, const std::string& path, const RunInputs& inputs, Report& report) {
  dos::TextReader in;
  in.Bind(path);
  in.Open();
  dos::TextWriter out;
  out.Bind(ReadOnlySystem::kSinkName);
  out.Create();
  colour::Translator translator;
  colour::CopyColourised(in, out, inputs.line_colour, translator);
  in.Close();
  out.Close();
  report.posted = sys.Collected();
  report.tagline_at = report.posted.size();
  out.Create();
  tagline::AppendFramedTagline(out, inputs.taglines_path, inputs.tag_colour);
  out.Close();
  report.posted += sys.Collected();
  report.has_posted = true;
}

}  // namespace

void CheckMessage(ReadOnlySystem& sys, Findings& out, const std::string& path,
                  const RunInputs& inputs, Report& report) {
  if (IsNoPlainFile(sys, path)) {
    out.Problem("the message " + path + " is " + kNoPlainFile + ": a run on it ends with " +
                FailureQuoted(dos::kAccessDenied) + "; mend: give the path of a message file");
    return;
  }
  ScanMessage scan;
  int code = sys.ReadPieces(path, [&](std::string_view piece) {
    scan.Add(piece);
    return true;
  });
  if (code != 0) {
    out.Problem("cannot read the message file " + path + ": " + CodeReason(code) +
                ": a run on it ends with " + FailureQuoted(code) + "; mend: check the path");
    return;
  }
  MessageFacts& facts = scan.Facts();
  CheckReplaceable(sys, out, path);
  CheckColourCodes(out, facts);
  CheckEnd(out, facts);
  if (inputs.taglines_path.empty()) return;
  report.unshown = CutForPreview(facts);
  sys.Pin(path, std::move(facts.head));
  Posted(sys, path, inputs, report);
}

}  // namespace check
