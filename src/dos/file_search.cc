#include "dos/file_search.h"

#include "dos/system.h"

namespace dos {

std::vector<std::string> SearchCandidates(std::string_view file_name, std::string_view dir_list) {
  std::vector<std::string> candidates;
  if (dir_list.empty()) return candidates;
  size_t start = 0;
  for (;;) {
    size_t colon = dir_list.find(':', start);
    std::string_view entry = dir_list.substr(
        start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    std::string candidate(entry);
    if (candidate.empty() || candidate.back() != '/') candidate += '/';
    candidate += file_name;
    candidates.push_back(std::move(candidate));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return candidates;
}

std::string SearchFile(std::string_view file_name, std::string_view dir_list) {
  std::string name(file_name);
  if (Sys().IsFile(name)) return name;
  for (std::string& candidate : SearchCandidates(file_name, dir_list))
    if (Sys().IsFile(candidate)) return candidate;
  return {};
}

}  // namespace dos
