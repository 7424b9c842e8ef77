// Environment look-up with the board's rule: the asked name is cut to 31
// bytes and upper-cased (a to z only), and the first entry in stored order
// that begins with exactly NAME= gives the rest of it, at most 255 bytes.
// An entry stored in lower or mixed case is never found.
#pragma once

#include <string_view>

#include "dos/short_string.h"

namespace dos {

ShortString GetEnvValue(std::string_view name);

// The same look-up over a given list of entries, ending in a null pointer.
ShortString FindEnvValue(const char* const* entries, std::string_view name);

}  // namespace dos
