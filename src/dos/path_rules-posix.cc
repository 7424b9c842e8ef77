#include "dos/path_rules.h"

namespace dos {

const PathRules& PlatformPaths() {
  return kPosixPaths;
}

}  // namespace dos
