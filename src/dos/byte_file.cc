#include "dos/byte_file.h"

#include "dos/failure_code.h"
#include "dos/io_failure.h"
#include "dos/system.h"

namespace dos {

void ByteFile::Open() {
  int handle = -1;
  Check(Sys().Open(name_, OpenMode::kRead, &handle));
  handle_ = handle;
  size_ = -1;
  position_ = 0;
  window_start_ = 0;
  window_length_ = 0;
}

void ByteFile::Close() {
  if (handle_ < 0) IoFailure(kFileNotOpen);
  Check(Sys().Close(handle_));
  handle_ = -1;
}

int64_t ByteFile::Size() {
  if (handle_ < 0) IoFailure(kFileNotOpen);
  if (size_ < 0) {
    int64_t size = 0;
    Check(Sys().Size(handle_, &size));
    size_ = size;
  }
  return size_;
}

void ByteFile::Seek(int64_t position) {
  if (handle_ < 0) IoFailure(kFileNotOpen);
  position_ = position < 0 ? 0 : position;
}

char ByteFile::ReadByte() {
  if (handle_ < 0) IoFailure(kFileNotOpen);
  int64_t offset = position_ - window_start_;
  if (offset < 0 || offset >= static_cast<int64_t>(window_length_)) {
    Load(position_);
    offset = position_ - window_start_;
    if (offset < 0 || offset >= static_cast<int64_t>(window_length_)) IoFailure(kReadPastEnd);
  }
  ++position_;
  return window_[offset];
}

void ByteFile::ReadAt(int64_t position, char* buffer, size_t length) {
  if (handle_ < 0) IoFailure(kFileNotOpen);
  while (length > 0) {
    size_t got = 0;
    Check(Sys().ReadAt(handle_, position, buffer, length, &got));
    if (got == 0) IoFailure(kReadPastEnd);
    position += static_cast<int64_t>(got);
    buffer += got;
    length -= got;
  }
}

void ByteFile::Load(int64_t position) {
  // Moving back from the window: end the new window at the position, so the
  // walk to the start of a line keeps finding its bytes.
  // Otherwise start it there; the first window of all is centred on the
  // position, since a walk back and a walk forward both follow, and is
  // short: it holds a whole tagline of the usual length, and a pick that
  // needs no more reads no more.
  int64_t start = position;
  size_t length = kWindowSize;
  if (window_length_ == 0) {
    length = kFirstWindowSize;
    start = position - static_cast<int64_t>(kFirstWindowSize / 2);
  } else if (position < window_start_) {
    start = position - static_cast<int64_t>(kWindowSize) + 1;
  }
  if (start < 0) start = 0;
  size_t got = 0;
  Check(Sys().ReadAt(handle_, start, window_, length, &got));
  window_start_ = start;
  window_length_ = got;
}

}  // namespace dos
