// What the tests of huemark-view share: a message as the post-processor
// writes it, what huemark-view shows for it with the default palette, and
// where the built huemark-view is.
#pragma once

#include <string>
#include <string_view>

#include "support/built_program.h"

namespace testing_support {

// Every byte is followed by its colour code, so line ends come as
// CR, code, LF; the last line has a tagline in <[...]>.
inline constexpr std::string_view kFixture =
    "\x03"
    "0Hi \x1b[0;1;33myou\r\x03"
    "0\n\x03"
    "0[\x03"
    "0ok]\x03"
    "0\r\x03"
    "0\n\x03"
    "0\x03"
    "3<\x03"
    "7[\x03"
    "5A tagline\x03"
    "7]\x03"
    "3>\r\n";

// kFixture rendered for a terminal with the default palette.
inline constexpr std::string_view kFixtureAnsi =
    "\x1b[0;37mHi \x1b[0;1;33myou\n"
    "\x1b[0;37m[ok]\n"
    "\x1b[0;35m<\x1b[0;1;34m[\x1b[0;32mA tagline\x1b[0;1;34m]\x1b[0;35m>\n"
    "\x1b[0m";

// The built huemark-view.
inline std::string HuemarkViewBinary() {
  return BuiltProgram("huemark-view");
}

}  // namespace testing_support
