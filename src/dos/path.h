// The directory part of a path, for paths of "/"-separated names.
#pragma once

#include <string>

namespace dos {

// The directory that holds what `path` names: "." for a bare name, "/" for
// a name in the root, else everything in front of the last "/".
std::string DirectoryOf(const std::string& path);

// Everything up to and including the last "/" of `path`, empty for a bare
// name: what a name must be put behind to lie in the same directory.
std::string DirectoryPrefixOf(const std::string& path);

}  // namespace dos
