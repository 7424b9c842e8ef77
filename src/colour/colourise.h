// The copy of the caller's message into the temporary file: pipe codes
// become escapes, and the board's line colour goes at the start and after
// every LF, FF, CR, "[" and "]". Copying stops in front of a byte 26.
#pragma once

#include "colour/pipe_code.h"
#include "dos/short_string.h"
#include "dos/text_reader.h"
#include "dos/text_writer.h"

namespace colour {

// One sequential pass from `in` to `out`; both stay open.
void CopyColourised(dos::TextReader& in, dos::TextWriter& out, const dos::ShortString& line_colour,
                    Translator& translator);

}  // namespace colour
