#include "dos/text_writer.h"

#include <cstring>

#include "dos/failure_code.h"
#include "dos/io_failure.h"
#include "dos/system.h"

namespace dos {

void TextWriter::Create() {
  Open(OpenMode::kCreate);
}

void TextWriter::CreateNew() {
  Open(OpenMode::kCreateNew);
}

void TextWriter::Open(OpenMode mode) {
  used_ = 0;
  if (name_.empty()) {
    handle_ = kStdOut;
    is_stdout_ = true;
    // A device (a terminal, /dev/null, /dev/full, a serial line) has each
    // write passed on, so that one that fails says so at once.
    pass_through_ = Sys().IsTerminal(kStdOut) || Sys().IsCharacterDevice(kStdOut);
    return;
  }
  is_stdout_ = false;
  pass_through_ = false;
  int handle = -1;
  Check(Sys().Open(name_, mode, &handle));
  handle_ = handle;
}

void TextWriter::CheckOpen() const {
  if (handle_ < 0) IoFailure(kFileNotOpen);
}

void TextWriter::PutSlow(const char* bytes, size_t length) {
  CheckOpen();
  Flush();
  if (length >= kBufferSize) {
    Check(Sys().Write(handle_, bytes, length));
    return;
  }
  std::memcpy(buffer_, bytes, length);
  used_ = length;
}

char* TextWriter::WriteFull(char* cursor) {
  CheckOpen();
  size_t past = static_cast<size_t>(cursor - (buffer_ + kBufferSize));
  used_ = 0;
  Check(Sys().Write(handle_, buffer_, kBufferSize));
  std::memmove(buffer_, buffer_ + kBufferSize, past);
  used_ = past;
  return buffer_ + past;
}

void TextWriter::Flush() {
  CheckOpen();
  if (used_ == 0) return;
  size_t n = used_;
  used_ = 0;
  Check(Sys().Write(handle_, buffer_, n));
}

void TextWriter::Sync() {
  Flush();
  Check(Sys().Sync(handle_));
}

void TextWriter::Close() {
  Flush();
  if (!is_stdout_) Check(Sys().Close(handle_));
  handle_ = -1;
}

int TextWriter::Release() {
  Flush();
  int handle = handle_;
  handle_ = -1;
  return handle;
}

int TextWriter::FlushQuietly() {
  if (handle_ < 0 || used_ == 0) return 0;
  size_t n = used_;
  used_ = 0;
  return Sys().Write(handle_, buffer_, n);
}

}  // namespace dos
