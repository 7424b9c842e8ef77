#pragma once

namespace run {

// Appends one framed tagline, picked from the run's taglines file in the
// run's tag colour, to the temporary file.
void AppendTagline();

}  // namespace run
