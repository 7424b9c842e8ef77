// What one run of the program knows: its files, the board's settings and the
// pipe codes' state. Process-wide; set by PrepareRun and handed by the later
// steps to the parts that do the work.
#pragma once

#include <string>
#include <string_view>

#include "colour/pipe_code.h"
#include "dos/short_string.h"
#include "dos/text_reader.h"
#include "dos/text_writer.h"

namespace run {

inline constexpr const char* kTempName = "Tempmsg.$$$";
inline constexpr const char* kTaglinesName = "Taglines.Txt";
// Argument 1 names a message only when it holds this text.
inline constexpr std::string_view kMessageMark = "input.msg";

// The run's state items are named in CamelCase, as its steps are
// (RunProgram, PrepareRun): they are the names the run is told in, in the
// code and in its documentation alike. Other structs' fields are snake_case.
struct RunState {
  std::string MessagePath;   // argument 1
  std::string TempPath;      // kTempName, set by PrepareRun: always in the current directory
  std::string SettingsPath;  // argument 2; empty reads standard input
  dos::TextReader MessageFile;
  dos::TextWriter TempFile;
  dos::ShortString LineColour;    // the host colour byte + settings line 1
  dos::ShortString TagColour;     // the host colour byte + settings line 2
  dos::ShortString TagDir;        // settings line 3
  colour::Translator Translator;  // the pipe codes' state over the whole message
  std::string TaglinesPath;       // where the taglines file was found
  int DirectoryLock = -1;         // held while Tempmsg.$$$ is ours (directory_lock.h)
};

extern RunState Run;

}  // namespace run
