// The host's colour code: this byte and a colour character in text the host
// shows turns into the host's own colour for the text after it ("\0037" is
// colour 7).
#pragma once

#include <string_view>

#include "dos/short_string.h"

namespace dos {

inline constexpr char kHostColour = '\003';

// The code for the colour a settings line names: the lead-in byte, then
// the line as it stands (cut to 255 bytes with it).
inline ShortString HostColourCode(const ShortString& colour) {
  return ShortString(std::string_view(&kHostColour, 1)) + colour;
}

}  // namespace dos
