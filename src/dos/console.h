// The process's standard output as one of the board's text files.
#pragma once

#include "dos/text_writer.h"

namespace dos {

// Standard output, created on first use.
TextWriter& Console();
// True once Console() has been created.
bool ConsoleIsOpen();

}  // namespace dos
