// Bytes of the board as a finding shows them: every byte visible, none of
// them a control the sysop's terminal would act on.
#pragma once

#include <string>
#include <string_view>

namespace check {

// Printable ASCII as it is, a backslash doubled, CR, LF and tab as \r \n
// \t, the byte 3 as ^C and any other byte as \xNN.
std::string Quoted(std::string_view bytes);

}  // namespace check
