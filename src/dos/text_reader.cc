#include "dos/text_reader.h"

#include "dos/console.h"
#include "dos/failure_code.h"
#include "dos/io_failure.h"
#include "dos/system.h"

namespace dos {
namespace {

TextReader::Buffer stdin_buffer;

}  // namespace

void TextReader::Open() {
  if (name_.empty()) {
    handle_ = kStdIn;
    is_stdin_ = true;
    buffer_ = &stdin_buffer;
    return;
  }
  int handle = -1;
  Check(Sys().Open(name_, OpenMode::kRead, &handle));
  handle_ = handle;
  is_stdin_ = false;
  buffer_ = &own_;
  buffer_->pos = buffer_->end = 0;
}

void TextReader::Close() {
  if (handle_ < 0) IoFailure(kFileNotOpen);
  if (!is_stdin_) Check(Sys().Close(handle_));
  handle_ = -1;
  buffer_ = &own_;
  own_.pos = own_.end = 0;
}

bool TextReader::Fill() {
  if (handle_ < 0) IoFailure(kFileNotOpen);
  // Whoever waits for a line at the keyboard must see the prompt first.
  if (is_stdin_ && ConsoleIsOpen()) Console().Flush();
  size_t got = 0;
  Check(Sys().Read(handle_, buffer_->bytes, kBufferSize, &got));
  buffer_->pos = 0;
  buffer_->end = got;
  return got > 0;
}

ShortString TextReader::ReadLine() {
  ShortString line;
  for (;;) {
    if (AtEnd()) return line;
    char byte = ReadChar();
    if (byte == '\r') break;
    line.Append(byte);
  }
  if (buffer_->pos == buffer_->end && !Fill()) return line;
  if (buffer_->bytes[buffer_->pos] == '\n') ++buffer_->pos;
  return line;
}

}  // namespace dos
