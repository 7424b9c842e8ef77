// A file of single-byte records with an explicit position, for random access
// to the taglines file. Reads go through a window of the file that follows
// the direction of travel, so walking backwards over a line costs one read
// per window, not one per byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dos {

class ByteFile {
 public:
  static constexpr size_t kWindowSize = 8 * 1024;
  // The first window after opening, centred on the first position read.
  static constexpr size_t kFirstWindowSize = 512;

  void Bind(std::string name) { name_ = std::move(name); }
  bool is_open() const { return handle_ >= 0; }

  // Opens an existing file, read-only.
  void Open();
  void Close();

  int64_t Size();
  // Any position from 0 up is accepted, also one at or past the end.
  void Seek(int64_t position);
  int64_t position() const { return position_; }
  // The byte at the position, advancing by one; no byte there is failure 100.
  char ReadByte();
  bool AtEnd() { return position_ >= Size(); }
  // The `length` bytes from `position` into `buffer`, past the window and
  // leaving the position alone; a file that ends before them is failure 100.
  void ReadAt(int64_t position, char* buffer, size_t length);

 private:
  void Load(int64_t position);

  std::string name_;
  int handle_ = -1;
  int64_t size_ = -1;  // -1 until asked for
  int64_t position_ = 0;
  int64_t window_start_ = 0;
  size_t window_length_ = 0;
  char window_[kWindowSize];
};

}  // namespace dos
