// How this system spells paths and lists of directories: the separator a
// search candidate gets, the byte that splits a list, and which bytes end a
// path's directory part ("/" on POSIX; "\", "/" and a drive's ":" on
// Windows). The one place that finds the directory of a path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

struct PathRules {
  char separator;       // put between a directory and a name
  char list_separator;  // splits a list of directories
  // An entry that ends in one of these needs no separator before a name.
  std::string_view entry_ends;
  // The directory part of a path runs to the last of these.
  std::string_view directory_ends;
  // A path may begin with a drive, "D:", which is a directory part of its
  // own: "D:chain.txt" is chain.txt in drive D's current directory.
  bool drives;

  // The length of the directory part of `path`, its last separator (or the
  // drive's ":") included; 0 for a plain name.
  size_t DirectoryLength(std::string_view path) const {
    size_t last = path.find_last_of(directory_ends);
    if (last != std::string_view::npos) return last + 1;
    return drives && path.size() >= 2 && path[1] == ':' ? 2 : 0;
  }
};

inline constexpr PathRules kPosixPaths{'/', ':', "/", "/", false};
inline constexpr PathRules kWindowsPaths{'\\', ';', ":\\", "\\/", true};

// The rules of the system the program was built for.
inline const PathRules& PlatformPaths() {
#ifdef _WIN32
  return kWindowsPaths;
#else
  return kPosixPaths;
#endif
}

// The directory that holds what `path` names: "." for a bare name, the root
// ("/", "\" or "D:\") for a name in the root, a drive's current directory
// ("D:") for "D:name", else everything in front of the last separator.
std::string DirectoryOf(const std::string& path, const PathRules& rules = PlatformPaths());

// The directory part of `path`, its last separator included, empty for a
// bare name: what a name must be put behind to lie in the same directory.
std::string DirectoryPrefixOf(const std::string& path, const PathRules& rules = PlatformPaths());

}  // namespace dos
