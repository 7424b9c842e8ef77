// The caller's name, from line 3 of the chain file the host writes for the
// current caller.
#pragma once

#include <string_view>

#include "dos/short_string.h"

namespace host {

// "chain.002" for host instance 2 (exactly the one byte "2"), else
// "chain.txt".
const char* ChainFileName(std::string_view instance);

// The name, or empty when no chain file is found in the current directory
// or along PATH.
dos::ShortString ReadCallerName();

}  // namespace host
