// The host's side of the board: the environment names huemark reads, and
// the chain file the thanks line takes the caller's name from.
#pragma once

#include "check/findings.h"
#include "check/read_only_system.h"

namespace check {

void CheckChainFile(ReadOnlySystem& sys, Findings& out);

}  // namespace check
