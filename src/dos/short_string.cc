#include "dos/short_string.h"

#include <algorithm>
#include <cstring>

namespace dos {

void ShortString::Append(std::string_view text) {
  size_t room = kMax - size_;
  size_t n = std::min(room, text.size());
  if (n > 0) std::memcpy(data_ + size_, text.data(), n);
  size_ += n;
}

bool ContainsText(std::string_view haystack, std::string_view needle) {
  return !needle.empty() && haystack.find(needle) != std::string_view::npos;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

}  // namespace dos
