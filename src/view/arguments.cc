#include "view/arguments.h"

namespace view {
namespace {

const KnownOption* Find(std::span<const KnownOption> known, std::string_view name) {
  for (const KnownOption& option : known)
    if (option.name == name) return &option;
  return nullptr;
}

// "--name=value" for an option that takes a value, or null.
const KnownOption* FindWithValue(std::span<const KnownOption> known, std::string_view word) {
  size_t equals = word.find('=');
  if (equals == std::string_view::npos) return nullptr;
  const KnownOption* option = Find(known, word.substr(0, equals));
  return option != nullptr && !option->value_hint.empty() ? option : nullptr;
}

}  // namespace

Arguments ReadArguments(const std::vector<std::string_view>& words,
                        std::span<const KnownOption> known) {
  Arguments result;
  bool options_done = false;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string_view word = words[i];
    if (options_done || word.size() < 2 || word[0] != '-') {
      result.files.push_back(word);
    } else if (word == "--") {
      options_done = true;
    } else if (const KnownOption* option = Find(known, word)) {
      std::string_view value;
      if (!option->value_hint.empty()) {
        if (i + 1 >= words.size()) {
          result.error = std::string(word) + " needs " + std::string(option->value_hint);
          return result;
        }
        value = words[++i];
      }
      result.options.push_back({option->name, value});
    } else if (const KnownOption* with_value = FindWithValue(known, word)) {
      result.options.push_back({with_value->name, word.substr(with_value->name.size() + 1)});
    } else {
      result.error = "unknown option: " + std::string(word);
      return result;
    }
  }
  return result;
}

}  // namespace view
