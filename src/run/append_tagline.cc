#include "run/append_tagline.h"

#include "run/run_state.h"
#include "tagline/pick_tagline.h"

namespace run {

void AppendTagline() {
  tagline::AppendFramedTagline(Run.TempFile, Run.TaglinesPath, Run.TagColour);
}

}  // namespace run
