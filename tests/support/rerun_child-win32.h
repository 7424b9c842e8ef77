// Between a test and its re-run for one RunCodeInChild call on Windows
// (child_run-win32.cc): the scratch directories the running test has made
// so far, which the re-run takes over in the same order instead of making
// its own.
#pragma once

#include <string>

namespace testing_support {

// The NAME=value entry that hands the running test's directories to the
// child.
std::string TakeOverVariable();

// True in the test program run again for one RunCodeInChild call.
bool InRerunChild();

}  // namespace testing_support
