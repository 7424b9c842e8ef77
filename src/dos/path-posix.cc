#include "dos/path.h"

namespace dos {

const PathRules& PlatformPaths() {
  return kPosixPaths;
}

}  // namespace dos
