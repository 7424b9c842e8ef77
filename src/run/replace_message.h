#pragma once

#include <string>
#include <string_view>

#include "dos/system.h"
#include "run/run_state.h"

namespace run {

// The text reaches the message's place under a name beside the message:
// this plus CreateUnique's ending. A name no person gives a file (hidden on
// POSIX, "$$" as in Tempmsg.$$$), never longer than the message's own name
// (which holds "input.msg"), so that a message path within the system's
// length limit leaves room for it.
inline constexpr std::string_view kStagingPrefix = ".$$";
static_assert(kStagingPrefix.size() + dos::kUniqueEndingLength <= kMessageMark.size(),
              "a staging name is no longer than the message's");

// Puts the finished temporary file in the place of the message file, then
// removes abandoned staging copies beside it.
void ReplaceMessage();

// True when `name` (without a directory) has the form of a staging name.
bool IsStagingName(std::string_view name);

// Removes the files under staging names in `dir` (a directory as it begins
// a path) that are the running user's own and that no run holds: left by
// runs that were killed or failed at their last steps. Nothing else is
// touched, and nothing here fails.
void RemoveAbandonedCopies(const std::string& dir);

}  // namespace run
