// The tagline picker: jump to a byte of the taglines file, walk back to the
// start of its line, skip line breaks forward and take that line. A line's
// chance follows its length plus the line-break bytes in front of it.
#pragma once

#include <cstdint>
#include <string>

#include "dos/byte_file.h"
#include "dos/short_string.h"
#include "dos/text_writer.h"

namespace tagline {

// The tagline picked when the jump lands on `start`, for an open file.
dos::ShortString PickTaglineAt(dos::ByteFile& file, int64_t start);

// The start position for a random pick from a file of `size` bytes: the last
// two bytes, normally the last line's CR LF, are never a start.
int64_t RandomStart(int64_t size);

// The framed tagline line, without its CR LF, cut to 255 bytes.
dos::ShortString FramedTagline(const dos::ShortString& tag_colour, const dos::ShortString& text);

// Picks a tagline at random from the file at `taglines_path` and writes it
// to `out`, framed in `tag_colour`, as one line ending in CR LF.
void AppendFramedTagline(dos::TextWriter& out, const std::string& taglines_path,
                         const dos::ShortString& tag_colour);

}  // namespace tagline
