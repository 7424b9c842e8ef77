#include "dos/path.h"

namespace dos {

const PathRules& PlatformPaths() {
  return kWindowsPaths;
}

}  // namespace dos
