#include "dos/environment.h"

#include <cstring>
#include <string>

#include "dos/system.h"

namespace dos {

ShortString FindEnvValue(const char* const* entries, std::string_view name) {
  std::string key(name.substr(0, 31));
  for (char& c : key) c = AsciiUpper(c);
  key += '=';
  for (; *entries != nullptr; ++entries) {
    const char* entry = *entries;
    if (std::strncmp(entry, key.c_str(), key.size()) == 0) return ShortString(entry + key.size());
  }
  return {};
}

ShortString GetEnvValue(std::string_view name) {
  return FindEnvValue(Sys().Environment(), name);
}

}  // namespace dos
