// A message given to the check: whether a run could replace it, what in it
// a run would treat other than the sysop may expect, and the message as a
// run would post it.
#pragma once

#include <string>

#include "check/findings.h"
#include "check/read_only_system.h"
#include "dos/short_string.h"

namespace check {

// What a run uses besides the message itself.
struct RunInputs {
  dos::ShortString line_colour;  // with the host colour byte
  dos::ShortString tag_colour;
  std::string taglines_path;  // empty when a run would not get as far as posting
};

// Checks the message at `path`, and when a run would post it, puts it as
// posted in `report`.
void CheckMessage(ReadOnlySystem& sys, Findings& out, const std::string& path,
                  const RunInputs& inputs, Report& report);

}  // namespace check
