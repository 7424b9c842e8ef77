// A byte string of at most 255 bytes, the board's string type. Assigning or
// appending more keeps the first 255 bytes; any byte value may occur.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dos {

class ShortString {
 public:
  static constexpr size_t kMax = 255;

  ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: implicit on purpose
  ShortString(const char* text) : ShortString(std::string_view(text)) {}

  void Assign(std::string_view text) {
    size_ = 0;
    Append(text);
  }
  void Append(std::string_view text);
  void Append(char byte) {
    if (size_ < kMax) data_[size_++] = byte;
  }
  void Clear() { size_ = 0; }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const char* data() const { return data_; }
  std::string_view view() const { return {data_, size_}; }
  std::string str() const { return std::string(view()); }
  char operator[](size_t i) const { return data_[i]; }

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.view() == b.view();
  }

 private:
  size_t size_ = 0;
  char data_[kMax];
};

inline ShortString operator+(ShortString left, std::string_view right) {
  left.Append(right);
  return left;
}
inline ShortString operator+(ShortString left, const char* right) {
  left.Append(std::string_view(right));
  return left;
}
inline ShortString operator+(ShortString left, const ShortString& right) {
  left.Append(right.view());
  return left;
}

// Substring search: case-sensitive, byte-exact; an empty needle is never
// found.
bool ContainsText(std::string_view haystack, std::string_view needle);

// The board's one case folding, of the letters a to z alone: names in the
// environment and of files compare so, whatever the bytes above 127 are.
inline char AsciiUpper(char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}
// True when `a` and `b` differ at most in the case of the letters A to Z.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace dos
