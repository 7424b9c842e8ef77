#include "dos/text_reader.h"

#include <algorithm>

#include "dos/console.h"
#include "dos/failure_code.h"
#include "dos/io_failure.h"
#include "dos/system.h"

namespace dos {
namespace {

TextReader::Buffer stdin_buffer;

// How a line typed at the keyboard arrives. A POSIX terminal ends it with
// LF alone, which the reader of standard input takes as the board's CR; a
// Windows console already gives CR LF.
#ifdef _WIN32
constexpr bool kKeyboardEnterIsLf = false;
#else
constexpr bool kKeyboardEnterIsLf = true;
#endif

}  // namespace

void TextReader::Open() {
  if (name_.empty()) {
    handle_ = kStdIn;
    is_stdin_ = true;
    buffer_ = &stdin_buffer;
    buffer_->keyboard = kKeyboardEnterIsLf && Sys().IsTerminal(kStdIn);
    return;
  }
  int handle = -1;
  Check(Sys().Open(name_, OpenMode::kRead, &handle));
  handle_ = handle;
  is_stdin_ = false;
  buffer_ = &own_;
  buffer_->pos = buffer_->end = 0;
  buffer_->skip_lf = false;
}

void TextReader::Close() {
  if (handle_ < 0) IoFailure(kFileNotOpen);
  if (!is_stdin_) Check(Sys().Close(handle_));
  handle_ = -1;
  buffer_ = &own_;
  own_.pos = own_.end = 0;
  own_.skip_lf = false;
}

bool TextReader::Fill() {
  if (handle_ < 0) IoFailure(kFileNotOpen);
  // Whoever waits for a line at the keyboard must see the prompt first.
  if (is_stdin_ && ConsoleIsOpen()) Console().Flush();
  for (;;) {
    size_t got = 0;
    Check(Sys().Read(handle_, buffer_->bytes, kBufferSize, &got));
    buffer_->pos = 0;
    buffer_->end = got;
    if (got == 0) {
      buffer_->skip_lf = false;
      return false;
    }
    if (buffer_->keyboard) std::replace(buffer_->bytes, buffer_->bytes + got, '\n', '\r');
    if (buffer_->skip_lf) {
      buffer_->skip_lf = false;
      if (buffer_->bytes[0] == '\n') buffer_->pos = 1;
    }
    if (buffer_->pos < buffer_->end) return true;
  }
}

ShortString TextReader::ReadLine() {
  ShortString line;
  for (;;) {
    if (AtEnd()) return line;
    char byte = ReadChar();
    if (byte == '\r') break;
    line.Append(byte);
  }
  // Whether an LF follows is not waited for here: at the keyboard it may not
  // have been typed yet. The next fill drops it when it comes first.
  if (buffer_->pos == buffer_->end) {
    buffer_->skip_lf = true;
    return line;
  }
  if (buffer_->bytes[buffer_->pos] == '\n') ++buffer_->pos;
  return line;
}

}  // namespace dos
