#include "dos/path.h"

namespace dos {

std::string DirectoryOf(const std::string& path, const PathRules& rules) {
  std::string prefix = DirectoryPrefixOf(path, rules);
  if (prefix.empty()) return ".";
  // A drive alone, "D:", is the drive's current directory; the root, alone
  // or behind a drive, keeps its separator.
  size_t drive = rules.drives && prefix.size() >= 2 && prefix[1] == ':' ? 2 : 0;
  if (prefix.size() == drive || prefix.size() == drive + 1) return prefix;
  prefix.pop_back();
  return prefix;
}

std::string DirectoryPrefixOf(const std::string& path, const PathRules& rules) {
  return path.substr(0, rules.DirectoryLength(path));
}

}  // namespace dos
