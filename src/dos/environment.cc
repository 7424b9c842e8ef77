#include "dos/environment.h"

#include <cstring>
#include <string>

#include "dos/system.h"

namespace dos {
namespace {

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when `entry` begins with `key` (an upper-case name and its "="),
// its letters a to z in any case when `stored` allows.
bool BeginsWith(const char* entry, const std::string& key, StoredNames stored) {
  if (stored == StoredNames::kExact) return std::strncmp(entry, key.c_str(), key.size()) == 0;
  for (char k : key) {
    if (*entry == '\0' || Upper(*entry) != k) return false;
    ++entry;
  }
  return true;
}

}  // namespace

ShortString FindEnvValue(const char* const* entries, std::string_view name, StoredNames stored) {
  std::string key(name.substr(0, 31));
  for (char& c : key) c = Upper(c);
  key += '=';
  for (; *entries != nullptr; ++entries) {
    const char* entry = *entries;
    if (BeginsWith(entry, key, stored)) return ShortString(entry + key.size());
  }
  return {};
}

ShortString GetEnvValue(std::string_view name) {
  return FindEnvValue(Sys().Environment(), name);
}

}  // namespace dos
