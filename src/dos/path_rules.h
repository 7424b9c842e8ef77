// How this system spells paths and lists of directories: the separator a
// search candidate gets, the byte that splits a list, and which bytes end a
// path's directory part.
#pragma once

#include <cstddef>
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

  // The length of the directory part of `path`, its last separator
  // included; 0 for a plain name.
  size_t DirectoryLength(std::string_view path) const {
    size_t last = path.find_last_of(directory_ends);
    if (last != std::string_view::npos) return last + 1;
    return drives && path.size() >= 2 && path[1] == ':' ? 2 : 0;
  }
};

inline constexpr PathRules kPosixPaths{'/', ':', "/", "/", false};
inline constexpr PathRules kWindowsPaths{'\\', ';', ":\\", "\\/", true};

// The rules of the system the program was built for.
const PathRules& PlatformPaths();

}  // namespace dos
