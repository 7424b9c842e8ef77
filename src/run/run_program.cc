#include "run/run_program.h"

#include "colour/colourise.h"
#include "dos/command_line.h"
#include "dos/console.h"
#include "dos/io_failure.h"
#include "dos/short_string.h"
#include "host/caller_name.h"
#include "run/prepare_run.h"
#include "run/replace_message.h"
#include "tagline/pick_tagline.h"

namespace run {

void RunProgram() {
  dos::TextWriter& out = dos::Console();
  const std::string& message_path = dos::CommandArgument(1);
  if (message_path.empty()) {
    out.WriteText(
        "\x03"
        "7 Aborted message. No Colorization...");
    out.WriteLine();
    dos::ExitRun(kAbortedStatus);
  }
  if (!dos::ContainsText(message_path, "input.msg")) {
    out.WriteText(
        "\x03"
        "7Non-Message, \x03"
        "2Not\x03"
        "7 Colorized..");
    out.WriteLine();
    dos::ExitRun(kNotAMessageStatus);
  }
  out.WriteText(
      "\x03"
      "9Huemark \x03"
      "71.0\x03"
      "2 pipe colours for your board");
  out.WriteLine();

  PrepareRun();
  colour::ColouriseMessage();
  tagline::AppendTagline();
  ReplaceMessage();

  out.WriteText(
      "\x03"
      "7Thanks\x03"
      "2 ");
  out.WriteText(host::ReadCallerName());
  out.WriteText(
      "\x03"
      "7...");
  out.WriteLine();
  dos::ExitRun(0);
}

}  // namespace run
