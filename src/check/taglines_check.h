// The taglines file a run would pick from: where the run's search finds
// it, and what its lines do to the framed tagline.
#pragma once

#include <string>

#include "check/findings.h"
#include "check/read_only_system.h"
#include "dos/short_string.h"

namespace check {

// The taglines file's path, or empty when a run would find none or could
// not read it.
std::string CheckTaglines(ReadOnlySystem& sys, Findings& out, const std::string& dir_list,
                          const dos::ShortString& tag_colour);

}  // namespace check
