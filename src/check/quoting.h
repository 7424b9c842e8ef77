// Bytes of the board as a finding shows them: every byte visible, none of
// them a control the sysop's terminal would act on.
#pragma once

#include <string>
#include <string_view>

namespace check {

// Printable ASCII as it is, a backslash doubled, CR, LF and tab as \r \n
// \t, the byte 3 as ^C and any other byte as \xNN.
std::string Quoted(std::string_view bytes);

// The bytes as a POSIX shell word that gives them back exactly: in single
// quotes when they are all printable ASCII, else as the output of printf
// with the bytes in octal. Empty for bytes a shell word cannot give back
// (an LF, which a command's output loses at its end, or a zero byte).
std::string ShellWord(std::string_view bytes);

// The bytes as a printf format in single quotes that writes them exactly:
// "%" and "\" doubled, a single quote closed and reopened around \', CR
// and LF as \r and \n, any other byte that is not printable ASCII in octal
// (\ooo).
std::string PrintfFormat(std::string_view bytes);

}  // namespace check
