#include "check/message_check.h"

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

bool EndsLine(std::string_view text) {
  return !text.empty() && text.back() == '\n';
}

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
                ", the message unchanged; mend: let its owner write it (chmod u+w)");
  if (!sys.Inspect(dos::DirectoryOf(path)).writable)
    out.Problem("this user cannot make files in the message's directory: a run on it ends with " +
                FailureQuoted(dos::kAccessDenied) +
                ", the message unchanged; mend: give the board's user write permission there");
}

void CheckColourCodes(Findings& out, std::string_view message) {
  if (message.find(tagline::kFrameOpening) != std::string::npos) {
    out.Problem(
        "the message looks colourised already: it holds Huemark's tagline frame; a run "
        "on it puts colour codes into its escapes, breaking them, and adds a second "
        "tagline; mend: never run huemark twice on one message");
  } else if (message.find(dos::kHostColour) != std::string::npos ||
             message.find("\x1b[") != std::string::npos) {
    out.Warn(
        "the message holds colour codes already (the byte 3 or ANSI escapes): if huemark "
        "made them, a second run breaks them and adds a second tagline; mend: run huemark only "
        "on the message as the caller wrote it");
  }
}

// Where the copy stops, and where the tagline goes.
void CheckEnd(Findings& out, std::string_view message) {
  size_t ctrl_z = message.find(dos::kEndOfText);
  std::string_view copied = message.substr(0, ctrl_z);
  if (ctrl_z != std::string::npos) {
    out.Warn("the message holds a Ctrl-Z (byte 26) at byte " + std::to_string(ctrl_z + 1) +
             ": the copy stops there, what follows is not posted" +
             (EndsLine(copied) ? "" : ", and the tagline goes on the last line copied") +
             " (the caller's text: nothing on the board to mend)");
  } else if (!copied.empty() && !EndsLine(copied)) {
    out.Warn(
        "the message does not end with CR LF: the tagline goes on its last line, right "
        "after its text (the caller's text: nothing on the board to mend)");
  }
}

// The message as a run would post it: the copy with the line colour, then
// one tagline, made by the run's own code into memory.
std::string Posted(ReadOnlySystem& sys, const std::string& path, const RunInputs& inputs) {
  dos::TextReader in;
  in.Bind(path);
  in.Open();
  dos::TextWriter out;
  out.Bind(ReadOnlySystem::kSinkName);
  out.Create();
  colour::Translator translator;
  colour::CopyColourised(in, out, inputs.line_colour, translator);
  in.Close();
  tagline::AppendFramedTagline(out, inputs.taglines_path, inputs.tag_colour);
  out.Close();
  return sys.Collected();
}

}  // namespace

void CheckMessage(ReadOnlySystem& sys, Findings& out, const std::string& path,
                  const RunInputs& inputs, Report& report) {
  dos::NameFacts facts = sys.Inspect(path);
  std::string message;
  if (facts.exists && !facts.directory && !facts.regular) {
    out.Problem("the message " + path + " is no plain file: a run on it ends with " +
                FailureQuoted(dos::kAccessDenied) + "; mend: give the path of a message file");
    return;
  }
  if (int code = sys.ReadAndPin(path, &message)) {
    out.Problem("cannot read the message file " + path + ": " + CodeReason(code) +
                ": a run on it ends with " + FailureQuoted(code) + "; mend: check the path");
    return;
  }
  CheckReplaceable(sys, out, path);
  CheckColourCodes(out, message);
  CheckEnd(out, message);
  if (inputs.taglines_path.empty()) return;
  report.posted = Posted(sys, path, inputs);
  report.has_posted = true;
}

}  // namespace check
