// The working directory the runs share: whether this user may work there,
// who else may, and the run's own files left in it.
#pragma once

#include "check/findings.h"
#include "check/read_only_system.h"

namespace check {

void CheckWorkingDirectory(ReadOnlySystem& sys, Findings& out);

}  // namespace check
