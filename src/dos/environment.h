// Environment look-up with the board's rule: the asked name is cut to 31
// bytes and upper-cased (a to z only), and the first entry in stored order
// whose name is that name gives the rest of it, at most 255 bytes. How a
// stored name must be spelled is the system's: DOS upper-cased every name
// when it was set, so on POSIX the stored name must be exactly the
// upper-case one ("Path" is not "PATH" there); Windows keeps names as they
// were typed and finds them without regard to case, and so does the
// look-up there (only a to z fold).
#pragma once

#include <string_view>

#include "dos/short_string.h"

namespace dos {

enum class StoredNames {
  kExact,    // the stored name is the upper-cased name, byte for byte
  kAnyCase,  // the stored name is the asked one in any case of a to z
};

#ifdef _WIN32
inline constexpr StoredNames kSystemNames = StoredNames::kAnyCase;
#else
inline constexpr StoredNames kSystemNames = StoredNames::kExact;
#endif

ShortString GetEnvValue(std::string_view name);

// The same look-up over a given list of entries, ending in a null pointer.
ShortString FindEnvValue(const char* const* entries, std::string_view name,
                         StoredNames stored = kSystemNames);

}  // namespace dos
