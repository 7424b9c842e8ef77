// The words of a companion program's command line, split into options and
// file names, by the same rules for every program: a word that begins with
// "-" (and is not "-" alone) is an option until the word "--", which ends
// the options; an option that takes a value has it in the next word,
// whatever that looks like, or after "=" in its own.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace view {

struct KnownOption {
  std::string_view name;             // as written: "--palette", "-h"
  std::string_view value_hint = {};  // what its value is ("a file name"); empty takes none
};

struct GivenOption {
  std::string_view name;   // as the known option names it
  std::string_view value;  // empty for an option that takes none
};

struct Arguments {
  std::vector<GivenOption> options;     // in the order given
  std::vector<std::string_view> files;  // the words that are not options
  std::string error;                    // empty when every word was understood
};

// `words` excludes the program name. On an unknown option, or a value
// missing at the end, `error` says which and the rest is not read.
Arguments ReadArguments(const std::vector<std::string_view>& words,
                        std::span<const KnownOption> known);

}  // namespace view
