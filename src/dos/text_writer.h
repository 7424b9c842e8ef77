// A text file created for writing, or standard output when bound to an
// empty name. Bytes go out unchanged. A disk file is written when the buffer
// fills and when it is closed; standard output on a character device (a
// terminal, the null device, /dev/full) is passed on at the end of every
// write.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "dos/short_string.h"

namespace dos {

enum class OpenMode;

class TextWriter {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;
  // How far a loop that writes straight into the buffer (see Cursor) may
  // run past FullMark() before it calls WriteFull.
  static constexpr size_t kOverrun = 2048;

  void Bind(std::string name) { name_ = std::move(name); }
  bool is_open() const { return handle_ >= 0; }
  // The System handle while open, for operations on the file itself.
  int handle() const { return handle_; }

  // Creates the bound file, truncating one that exists.
  void Create();
  // Creates the bound file new, private to its owner; a name that exists in
  // any form (also a link) is a failure (OpenMode::kCreateNew).
  void CreateNew();

  void WriteText(const ShortString& text) { WriteText(text.view()); }
  void WriteText(const char* text) { WriteText(std::string_view(text)); }
  void WriteText(std::string_view text) {
    Put(text.data(), text.size());
    EndOfWrite();
  }
  void WriteChar(char byte) {
    Put(&byte, 1);
    EndOfWrite();
  }
  // CR LF.
  void WriteLine() { WriteText(std::string_view("\r\n", 2)); }

  // Buffers bytes without the console's pass-on; for the copy loop.
  void Put(const char* bytes, size_t length) {
    if (length <= kBufferSize - used_) {
      std::memcpy(buffer_ + used_, bytes, length);
      used_ += length;
    } else {
      PutSlow(bytes, length);
    }
  }

  // The cursor interface, for the one loop that writes straight into the
  // buffer instead of through Put (the message copy):
  //   char* o = Cursor();           where the next byte goes
  //   ... write at o and move it on; whenever o >= FullMark():
  //   o = WriteFull(o);             writes out one full buffer, moves what
  //                                 lay past FullMark() to the start
  //   SetCursor(o);                 at the end, o at most FullMark()
  // Between two checks of FullMark() the loop may write up to kOverrun bytes
  // past it. Nothing else may be called on the writer in between. What
  // reaches the file is written a whole buffer at a time.
  char* Cursor() { return buffer_ + used_; }
  const char* FullMark() const { return buffer_ + kBufferSize; }
  char* WriteFull(char* cursor);
  void SetCursor(char* cursor) { used_ = static_cast<size_t>(cursor - buffer_); }

  void Flush();
  // Flushes, then puts the file's bytes on the disk.
  void Sync();
  // Writes out what is buffered and hands the file's handle over: the
  // caller closes it (with Close or Unlock of the System). Not for standard
  // output.
  int Release();
  // Writes out what is buffered, then closes. Closing standard output leaves
  // the handle open.
  void Close();

  // For the failure path only: writes out what is buffered, ignoring a
  // failure, and returns its code.
  int FlushQuietly();
  // What is buffered and not yet written.
  std::string_view pending() const { return {buffer_, used_}; }

 private:
  void Open(OpenMode mode);
  void EndOfWrite() {
    if (pass_through_) Flush();
  }
  void PutSlow(const char* bytes, size_t length);
  void CheckOpen() const;

  std::string name_;
  int handle_ = -1;
  bool is_stdout_ = false;
  bool pass_through_ = false;
  size_t used_ = 0;
  // On the heap, made once with the writer, so that a writer is small
  // wherever it lives.
  std::unique_ptr<char[]> storage_ = std::make_unique_for_overwrite<char[]>(kBufferSize + kOverrun);
  char* buffer_ = storage_.get();
};

// WriteFull moves what lay past the full mark to the start of the buffer.
static_assert(TextWriter::kOverrun <= TextWriter::kBufferSize,
              "the bytes past a full buffer fit at its start");

}  // namespace dos
