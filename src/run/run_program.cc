#include "run/run_program.h"

#include "colour/colourise.h"
#include "dos/command_line.h"
#include "dos/console.h"
#include "dos/io_failure.h"
#include "dos/short_string.h"
#include "host/caller_name.h"
#include "run/prepare_run.h"
#include "run/replace_message.h"
#include "run/run_state.h"
#include "tagline/pick_tagline.h"

namespace run {
namespace {

// The run's copy: message file to temporary file with the run's line colour
// and the run's translator.
void ColouriseMessage() {
  colour::CopyColourised(Run.MessageFile, Run.TempFile, Run.LineColour, Run.Translator);
}

// Appends one framed tagline, picked from the run's taglines file in the
// run's tag colour, to the temporary file.
void AppendTagline() {
  tagline::AppendFramedTagline(Run.TempFile, Run.TaglinesPath, Run.TagColour);
}

}  // namespace

void RunProgram() {
  dos::TextWriter& out = dos::Console();
  const std::string& message_path = dos::CommandArgument(1);
  if (message_path.empty()) {
    out.WriteText("\0037 Aborted message. No Colorization...");
    out.WriteLine();
    dos::ExitRun(kAbortedStatus);
  }
  if (!dos::ContainsText(message_path, kMessageMark)) {
    out.WriteText("\0037Non-Message, \0032Not\0037 Colorized..");
    out.WriteLine();
    dos::ExitRun(kNotAMessageStatus);
  }
  out.WriteText("\0039Huemark \0037" HUEMARK_VERSION "\0032 pipe colours for your board");
  out.WriteLine();
  // Passed on before any file is opened, whatever the output is: one that
  // cannot take it (a full device, a pipe nobody reads) ends the run here,
  // with nothing touched, rather than after the message was replaced.
  out.Flush();

  PrepareRun();
  ColouriseMessage();
  AppendTagline();
  ReplaceMessage();

  out.WriteText("\0037Thanks\0032 ");
  out.WriteText(host::ReadCallerName());
  out.WriteText("\0037...");
  out.WriteLine();
  dos::ExitRun(0);
}

}  // namespace run
