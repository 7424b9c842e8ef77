// Puts a System in place of the operating system for one scope.
#pragma once

#include "dos/system.h"

namespace testing_support {

class ScopedSystem {
 public:
  explicit ScopedSystem(dos::System* system) { dos::SetSystem(system); }
  ~ScopedSystem() { dos::SetSystem(nullptr); }
  ScopedSystem(const ScopedSystem&) = delete;
  ScopedSystem& operator=(const ScopedSystem&) = delete;
};

}  // namespace testing_support
