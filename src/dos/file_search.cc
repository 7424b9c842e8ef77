#include "dos/file_search.h"

#include <algorithm>

#include "dos/short_string.h"
#include "dos/system.h"

namespace dos {
namespace {

// A file the search may give: one that exists, is no directory, and was
// not put where it lies by another account (in a directory all may write,
// a file of someone else's, or a link of theirs, would be read in place of
// the board's own).
bool IsBoardFile(const std::string& path) {
  return Sys().IsFile(path) && !Sys().IsPlacedByAnother(path);
}

// True when `path` names a file, or else another spelling of it does: a
// file in the same directory whose name differs from path's only in case,
// the first of them in byte order. `found` is then the name that does.
bool FindFile(const std::string& path, const PathRules& rules, std::string* found) {
  if (IsBoardFile(path)) {
    *found = path;
    return true;
  }
  size_t dir_length = rules.DirectoryLength(path);
  std::string_view name = std::string_view(path).substr(dir_length);
  if (name.empty()) return false;
  std::string dir = path.substr(0, dir_length);
  std::vector<std::string> entries;
  if (Sys().ListDirectory(dir, &entries) != 0) return false;
  std::vector<std::string> matches;
  for (std::string& entry : entries)
    if (entry != name && SameIgnoringAsciiCase(entry, name)) matches.push_back(std::move(entry));
  std::sort(matches.begin(), matches.end());
  for (const std::string& match : matches) {
    if (IsBoardFile(dir + match)) {
      *found = dir + match;
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string_view> ListEntries(std::string_view dir_list, const PathRules& rules) {
  std::vector<std::string_view> entries;
  if (dir_list.empty()) return entries;
  size_t start = 0;
  for (;;) {
    size_t end = dir_list.find(rules.list_separator, start);
    entries.push_back(dir_list.substr(
        start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return entries;
}

std::vector<std::string> SearchCandidates(std::string_view file_name, std::string_view dir_list,
                                          const PathRules& rules) {
  std::vector<std::string> candidates;
  for (std::string_view entry : ListEntries(dir_list, rules)) {
    std::string candidate(entry);
    if (candidate.empty() || rules.entry_ends.find(candidate.back()) == std::string_view::npos)
      candidate += rules.separator;
    candidate += file_name;
    candidates.push_back(std::move(candidate));
  }
  return candidates;
}

std::string SearchFile(std::string_view file_name, std::string_view dir_list) {
  const PathRules& rules = PlatformPaths();
  std::string found;
  if (FindFile(std::string(file_name), rules, &found)) return found;
  for (const std::string& candidate : SearchCandidates(file_name, dir_list, rules))
    if (FindFile(candidate, rules, &found)) return found;
  return {};
}

}  // namespace dos
