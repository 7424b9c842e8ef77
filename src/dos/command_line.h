// The words of the command line: the command tail, split at every run of
// bytes up to 32 (blank, tab and the other control bytes); quotes mean
// nothing. On Windows the tail is the process's own command line after the
// program's name; on POSIX the arguments are joined with single blanks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// Splits a command tail into its words.
std::vector<std::string> SplitCommandTail(std::string_view tail);

// Sets the command line from main's arguments (argv[0] is the program).
void SetCommandLine(int argc, const char* const* argv);

// Sets the command line from a command tail.
void SetCommandTail(std::string_view tail);

// What follows the program's name in a whole Windows command line: the name
// runs to the closing quote when it begins with one, else to the first
// blank or tab.
std::string_view CommandTailOf(std::string_view command_line);

// Sets the command line from where this system keeps it: main's arguments
// on POSIX, the process's command line on Windows.
void TakeCommandLine(int argc, const char* const* argv);

// Word n (from 1), or empty when there are fewer words. Words are paths
// here, so they are never cut to 255 bytes.
const std::string& CommandArgument(int n);

}  // namespace dos
