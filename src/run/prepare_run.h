#pragma once

#include "dos/short_string.h"
#include "dos/text_reader.h"

namespace run {

// The three lines of the board's settings file, as read.
struct Settings {
  dos::ShortString LineColour;  // the colour after line breaks and brackets
  dos::ShortString TagColour;   // the tagline's colour
  dos::ShortString TagDir;      // where the taglines file is looked for
};

// Opens the settings, message and temporary files, reads the settings and
// makes sure there is a taglines file; ends the run with status 3 when not.
void PrepareRun();

// Reads the three settings lines from the open settings file, then closes it.
Settings ReadSettings(dos::TextReader& settings_file);

// Looks for the taglines file; when there is none, tells the caller, waits
// for Enter and ends the run with status 3.
void CheckTaglines();

}  // namespace run
