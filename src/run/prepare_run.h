#pragma once

namespace run {

// Opens the settings, message and temporary files, reads the settings and
// makes sure there is a taglines file; ends the run with status 3 when not.
void PrepareRun();

// Reads the three settings lines from the open settings file, then closes it.
void ReadSettings();

// Looks for the taglines file; when there is none, tells the caller, waits
// for Enter and ends the run with status 3.
void CheckTaglines();

}  // namespace run
