#include "tagline/pick_tagline.h"

#include "tagline/random.h"

namespace tagline {
namespace {

bool IsLineBreak(char byte) {
  return byte == '\r' || byte == '\n';
}

}  // namespace

int64_t RandomStart(int64_t size) {
  return size >= 2 ? Random(size - 2) : 0;
}

dos::ShortString PickTaglineAt(dos::ByteFile& file, int64_t start) {
  dos::ShortString text;
  int64_t size = file.Size();
  if (size == 0) return text;  // nothing to read at all

  // Back to the line break in front of the start's line; position 0 is read
  // only when the walk starts there.
  int64_t p = start;
  for (;;) {
    file.Seek(p);
    if (IsLineBreak(file.ReadByte())) break;
    if (p == 0) break;
    --p;
    if (p == 0) break;
  }

  // Forward over line breaks to the line's first byte.
  file.Seek(p);
  char last = file.ReadByte();
  while (IsLineBreak(last)) {
    ++p;
    if (p >= size) break;
    last = file.ReadByte();
  }

  // The line itself, up to its line break or the end of the file.
  file.Seek(p);
  do {
    if (!file.AtEnd()) {
      last = file.ReadByte();
      if (!IsLineBreak(last)) text.Append(last);
    }
  } while (!IsLineBreak(last) && !file.AtEnd());
  return text;
}

dos::ShortString FramedTagline(const dos::ShortString& tag_colour, const dos::ShortString& text) {
  return dos::ShortString("\0033<\0037[") + tag_colour + text + "\0037]\0033>";
}

void AppendFramedTagline(dos::TextWriter& out, const std::string& taglines_path,
                         const dos::ShortString& tag_colour) {
  Randomize();
  dos::ByteFile file;
  file.Bind(taglines_path);
  file.Open();
  dos::ShortString text = PickTaglineAt(file, RandomStart(file.Size()));
  out.WriteText(FramedTagline(tag_colour, text));
  out.WriteLine();
  file.Close();
}

}  // namespace tagline
