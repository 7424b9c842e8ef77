// Standard input and output for programs that pass a message's bytes: read
// and written unchanged, byte 26 and lone LFs included, and on a Windows
// console with its ANSI processing on so that the escapes show as colours.
#pragma once

#include <string>

namespace view {

void SetStandardStreams();

// Reads the whole file; on failure false, with the system's reason
// ("No such file or directory") in `reason`.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason);

}  // namespace view
