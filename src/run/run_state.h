// What one run of the program knows: its files and the board's settings.
// Process-wide; set by PrepareRun and read by the later steps.
#pragma once

#include <string>

#include "dos/short_string.h"
#include "dos/text_reader.h"
#include "dos/text_writer.h"

namespace run {

inline constexpr const char* kTempName = "Tempmsg.$$$";
inline constexpr const char* kTaglinesName = "Taglines.Txt";

struct RunState {
  std::string MessagePath;           // argument 1
  std::string TempPath = kTempName;  // always in the current directory
  std::string SettingsPath;          // argument 2; empty reads standard input
  dos::TextReader MessageFile;
  dos::TextWriter TempFile;
  dos::ShortString LineColour;  // byte 3 + settings line 1
  dos::ShortString TagColour;   // byte 3 + settings line 2
  dos::ShortString TagDir;      // settings line 3
  std::string TaglinesPath;     // where the taglines file was found
  int DirectoryLock = -1;       // held while Tempmsg.$$$ is ours (directory_lock.h)
};

extern RunState Run;

}  // namespace run
