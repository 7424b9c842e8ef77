// The check's report as the sysop reads it: one labelled finding a line,
// the sum of them, and the message as a run would post it.
#pragma once

#include <string>

#include "check/board_check.h"

namespace check {

// The whole report. `message_given` says whether the preview belongs in it.
std::string ReportText(const Report& report, bool message_given);

}  // namespace check
