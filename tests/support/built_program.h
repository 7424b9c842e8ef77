// The programs this build made, for the tests that start them.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// The path of the built program `name` ("huemark", "huemark-check",
// "huemark-view"): they are made side by side in the build tree. A Windows
// build made on a POSIX host runs under Wine, where the host's "/" is the
// drive Z:.
std::string BuiltProgram(std::string_view name);

}  // namespace testing_support
