// Looks for a file: the name as it is first (a plain name is looked up in
// the current directory), then in each directory of a list, left to right.
// Only existence is tested; nothing is opened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dos/path.h"

namespace dos {

// The entries of a directory list, split at the rules' list separator, left
// to right; an empty list has none, an empty entry stays one.
std::vector<std::string_view> ListEntries(std::string_view dir_list,
                                          const PathRules& rules = PlatformPaths());

// The names tried after the name itself, in order: each entry of the list
// (split at the rules' list separator), a separator unless the entry
// already ends in one (or, on Windows, in a drive's ":"), then the name. An
// empty entry gives the separator + name: the root.
std::vector<std::string> SearchCandidates(std::string_view file_name, std::string_view dir_list,
                                          const PathRules& rules = PlatformPaths());

// The first name tried that exists and is not a directory, or empty when
// none does. A name whose exact spelling is not there matches a file of
// that name in its directory without regard to ASCII case (the first in
// byte order when several do), as DOS would find it; the result is then
// spelled as that file is.
std::string SearchFile(std::string_view file_name, std::string_view dir_list);

}  // namespace dos
