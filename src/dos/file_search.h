// Looks for a file: the name as it is first (a plain name is looked up in
// the current directory), then in each directory of a ':'-separated list,
// left to right. Only existence is tested; nothing is opened.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// The names tried after the name itself, in order: each entry, a '/' unless
// it already ends in one, then the name. An empty entry gives "/" + name.
std::vector<std::string> SearchCandidates(std::string_view file_name, std::string_view dir_list);

// The first name that exists and is not a directory, spelled as tried, or
// empty when none does.
std::string SearchFile(std::string_view file_name, std::string_view dir_list);

}  // namespace dos
