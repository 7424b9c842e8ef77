// A text file open for reading, or standard input when bound to an empty
// name. Reads go through a buffer; all readers of standard input share one,
// so a line read ahead for one of them is there for the next.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "dos/short_string.h"

namespace dos {

constexpr char kEndOfText = 26;

class TextReader {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  struct Buffer {
    size_t pos = 0;
    size_t end = 0;
    // A line ended in the last byte read with a CR; an LF that comes first
    // in the next fill belongs to that line end.
    bool skip_lf = false;
    // Standard input is a POSIX terminal: its line discipline turns the Enter
    // key's CR into LF, which is turned back here, so that Enter ends a
    // line at the keyboard as it always has on the board.
    bool keyboard = false;
    // On the heap, made once with the buffer, so that a reader is small
    // wherever it lives.
    std::unique_ptr<char[]> storage = std::make_unique_for_overwrite<char[]>(kBufferSize);
    char* bytes = storage.get();
  };

  void Bind(std::string name) { name_ = std::move(name); }
  bool is_open() const { return handle_ >= 0; }
  // The System handle while open, for operations on the file itself.
  int handle() const { return handle_; }

  void Open();
  void Close();

  // The next byte, whatever it is; at the physical end byte 26, with nothing
  // consumed.
  char ReadChar() {
    if (buffer_->pos == buffer_->end && !Fill()) return kEndOfText;
    return buffer_->bytes[buffer_->pos++];
  }
  // At the physical end, or in front of a byte 26.
  bool AtEnd() {
    if (buffer_->pos == buffer_->end && !Fill()) return true;
    return buffer_->bytes[buffer_->pos] == kEndOfText;
  }
  // Up to the first CR or byte 26, at most 255 bytes; then skips the rest of
  // the line, its CR and one LF right after it. Never consumes a byte 26.
  ShortString ReadLine();

  // The bytes buffered after the position, refilled when none are; empty
  // only at the physical end. With Skip, lets the copy loop work on runs.
  std::string_view Buffered() {
    if (buffer_->pos == buffer_->end && !Fill()) return {};
    return {buffer_->bytes + buffer_->pos, buffer_->end - buffer_->pos};
  }
  void Skip(size_t count) { buffer_->pos += count; }

 private:
  // Reads more bytes; false at the physical end.
  bool Fill();

  std::string name_;
  int handle_ = -1;
  bool is_stdin_ = false;
  Buffer own_;
  Buffer* buffer_ = &own_;
};

}  // namespace dos
