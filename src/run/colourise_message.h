#pragma once

namespace run {

// The run's copy: message file to temporary file with the run's line colour
// and the run's translator.
void ColouriseMessage();

}  // namespace run
