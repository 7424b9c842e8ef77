// Environment look-up: the asked name cut to 31 bytes and upper-cased (a to
// z only), and the first entry that begins with exactly NAME= gives the
// rest, at most 255 bytes.
//   the input up to the first zero byte is the name asked for; the zero-
//   separated pieces after it are the entries, in stored order.
#include <cstdint>
#include <string>
#include <vector>

#include "dos/environment.h"
#include "require.h"

namespace {

std::string Lookup(const std::vector<std::string>& entries, const std::string& name) {
  std::string key;
  for (char c : name.substr(0, 31)) key += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  key += '=';
  for (const std::string& entry : entries)
    if (entry.compare(0, key.size(), key) == 0) return entry.substr(key.size(), 255);
  return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t zero = input.find('\0');
  std::string name = input.substr(0, zero);
  std::vector<std::string> entries;
  while (zero != std::string::npos) {
    size_t next = input.find('\0', zero + 1);
    entries.push_back(
        input.substr(zero + 1, next == std::string::npos ? std::string::npos : next - zero - 1));
    zero = next;
  }
  std::vector<const char*> environment;
  for (const std::string& entry : entries) environment.push_back(entry.c_str());
  environment.push_back(nullptr);
  fuzzing::Require(dos::FindEnvValue(environment.data(), name).view() == Lookup(entries, name),
                   "FindEnvValue");
  return 0;
}
