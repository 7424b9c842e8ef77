// The copy of a message a block at a time, straight into the writer's
// buffer: the same bytes as the copy a byte at a time, several times faster.
#pragma once

#include "colour/pipe_code.h"
#include "dos/short_string.h"
#include "dos/text_reader.h"
#include "dos/text_writer.h"

namespace colour {

// Whether CopyFast takes this line colour and a translator in this state:
// a line colour shorter than a step of the copy, a colour selected and no
// escape left over.
bool FastCopyTakes(const dos::ShortString& line_colour, const Translator& translator);

// As CopyColourised, after the first line colour.
void CopyFast(dos::TextReader& in, dos::TextWriter& out, const dos::ShortString& line_colour,
              Translator& translator);

}  // namespace colour
