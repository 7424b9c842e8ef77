// The host's colour code: this byte and a colour character in text the host
// shows turns into the host's own colour for the text after it ("\0037" is
// colour 7).
#pragma once

namespace dos {

inline constexpr char kHostColour = '\003';

}  // namespace dos
