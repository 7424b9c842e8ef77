// The words of the command line. The arguments are joined with single blanks
// into one command tail and split again at every run of bytes up to 32
// (blank, tab and the other control bytes); quotes mean nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Splits a command tail into its words.
std::vector<std::string> SplitCommandTail(std::string_view tail);

// Sets the command line from main's arguments (argv[0] is the program).
void SetCommandLine(int argc, const char* const* argv);

// Word n (from 1), or empty when there are fewer words. Words are paths
// here, so they are never cut to 255 bytes.
const std::string& CommandArgument(int n);

}  // namespace dos
