#pragma once

namespace run {

// Puts the finished temporary file in the place of the message file.
void ReplaceMessage();

}  // namespace run
