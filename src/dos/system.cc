#include "dos/system.h"

#include "dos/failure_code.h"

namespace dos {
namespace {

// A test's stand-in, or none for the operating system's own.
System* current = nullptr;

}  // namespace

int System::EraseIfPresent(const std::string& path) {
  int code = Erase(path);
  return code == kFileNotFound ? 0 : code;
}

bool System::IsPlacedByAnother(const std::string&) {
  return false;
}

bool System::IsMoreOpenThan(int, int) {
  return false;
}

std::string System::OtherAccountOwning(const std::string&) {
  return {};
}

System& Sys() {
  return current ? *current : OperatingSystem();
}

void SetSystem(System* system) {
  current = system;
}

}  // namespace dos
