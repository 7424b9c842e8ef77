#include "view/arguments.h"

namespace view {
namespace {

const OptionSpec* Find(std::span<const OptionSpec> specs, std::string_view name) {
  for (const OptionSpec& spec : specs)
    if (spec.name == name) return &spec;
  return nullptr;
}

// "--name=value" for an option that takes a value, or null.
const OptionSpec* FindWithValue(std::span<const OptionSpec> specs, std::string_view word) {
  size_t equals = word.find('=');
  if (equals == std::string_view::npos) return nullptr;
  const OptionSpec* spec = Find(specs, word.substr(0, equals));
  return spec != nullptr && !spec->value_hint.empty() ? spec : nullptr;
}

}  // namespace

Arguments ReadArguments(const std::vector<std::string_view>& words,
                        std::span<const OptionSpec> specs) {
  Arguments result;
  bool options_done = false;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string_view word = words[i];
    if (options_done || word.size() < 2 || word[0] != '-') {
      result.files.push_back(word);
    } else if (word == "--") {
      options_done = true;
    } else if (const OptionSpec* spec = Find(specs, word)) {
      std::string_view value;
      if (!spec->value_hint.empty()) {
        if (i + 1 >= words.size()) {
          result.error = std::string(word) + " needs " + std::string(spec->value_hint);
          return result;
        }
        value = words[++i];
      }
      result.options.push_back({spec->name, value});
    } else if (const OptionSpec* with_value = FindWithValue(specs, word)) {
      result.options.push_back({with_value->name, word.substr(with_value->name.size() + 1)});
    } else {
      result.error = "unknown option: " + std::string(word);
      return result;
    }
  }
  return result;
}

}  // namespace view
