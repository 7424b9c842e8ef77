#include "dos/system.h"

namespace dos {
namespace {

// A test's stand-in, or none for the operating system's own.
System* current = nullptr;

}  // namespace

System& Sys() {
  return current ? *current : OperatingSystem();
}

void SetSystem(System* system) {
  current = system;
}

}  // namespace dos
