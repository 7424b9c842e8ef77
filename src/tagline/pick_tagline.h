// The tagline picker: jump to a byte of the taglines file, walk back to the
// start of its line, skip line breaks forward and take that line. A line's
// chance follows its length plus the line-break bytes in front of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/byte_file.h"
#include "dos/short_string.h"
#include "dos/text_writer.h"

namespace tagline {

// The pick reads the file in blocks, each inside an aligned piece of the
// file of its own length: first the kFirstBlockSize bytes around the start,
// which hold a tagline of the usual length, then, in whichever direction it
// goes on, blocks of twice the length of the one before, up to kBlockSize.
// So a line of any length is walked over at the speed of the disk, and a
// short one costs one small read.
inline constexpr size_t kFirstBlockSize = 512;
inline constexpr size_t kBlockSize = 64 * 1024;

// The tagline picked when the jump lands on `start` (below the file's size),
// for an open file. Beyond the first block it starts no read past the
// tagline's last byte (its 255th, or the line break or end of the file
// that ends it sooner): the block that holds that byte is the last read.
dos::ShortString PickTaglineAt(dos::ByteFile& file, int64_t start);

// The start position for a random pick from a file of `size` bytes: the last
// two bytes, normally the last line's CR LF, are never a start.
int64_t RandomStart(int64_t size);

// The frame around a tagline: these bytes, the tag colour and the tagline,
// then the closing bytes.
inline constexpr std::string_view kFrameOpening = "\0033<\0037[";
inline constexpr std::string_view kFrameClosing = "\0037]\0033>";

// The framed tagline line, without its CR LF, cut to 255 bytes.
dos::ShortString FramedTagline(const dos::ShortString& tag_colour, const dos::ShortString& text);

// Picks a tagline at random from the file at `taglines_path` and writes it
// to `out`, framed in `tag_colour`, as one line ending in CR LF.
void AppendFramedTagline(dos::TextWriter& out, const std::string& taglines_path,
                         const dos::ShortString& tag_colour);

}  // namespace tagline
