// A whole file read into memory: the palette file and the message.
#pragma once

#include <string>

namespace view {

// Reads the whole file; on failure false, with the system's reason
// ("No such file or directory") in `reason`.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason);

}  // namespace view
