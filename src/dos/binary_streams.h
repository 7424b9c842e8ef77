// Standard input and output for programs that pass a message's bytes.
#pragma once

namespace dos {

// Reads and writes standard input and output unchanged, byte 26 and lone
// LFs included; on a Windows console output also gets its ANSI processing,
// so that escapes show as colours.
void SetBinaryStandardStreams();

}  // namespace dos
