#include "run/colourise_message.h"

#include "colour/colourise.h"
#include "run/run_state.h"

namespace run {

void ColouriseMessage() {
  colour::CopyColourised(Run.MessageFile, Run.TempFile, Run.LineColour, Run.Translator);
}

}  // namespace run
