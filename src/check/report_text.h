// The check's report as the sysop reads it: one labelled finding a line,
// the sum of them, and the message as a run would post it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "check/board_check.h"

namespace check {

// The whole report. `message_given` says whether the preview belongs in it.
// With `columns` above 0 (a terminal that wide), a finding's line is
// wrapped at blanks to that width, never inside a mend's command, and
// its continuations are indented under its text; with 0 (a pipe, a log)
// each finding stays one line. No byte of a finding is a control the
// terminal would act on.
std::string ReportText(const Report& report, bool message_given, int columns);

// `line` broken at blanks into lines of at most `columns` columns, where
// it can be, each after the first indented by `indent` blanks; a word
// longer than a line has it to itself. Ends with LF.
std::string Wrapped(std::string_view line, size_t columns, size_t indent);

}  // namespace check
