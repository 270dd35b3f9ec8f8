// What the console asks the terminal, each query with the reply it expects.
// A terminal that does not know a query ignores it and sends no reply.
#pragma once

#include <string>
#include <string_view>

#include "console/sequences/dec_modes.h"
#include "console/sequences/osc.h"

namespace colordemo {

// CPR, the cursor's place.
//   CSI 6 n  ->  CSI row ; column R
inline constexpr std::string_view kCursorPositionQuery = "\x1b[6n";

// The kitty keyboard protocol's flags; only terminals with it answer.
//   CSI ? u  ->  CSI ? flags u
inline constexpr std::string_view kKeyboardFlagsQuery = "\x1b[?u";

// DECRQSS for DECSCUSR, the cursor's shape.
//   DCS $ q SP q ST  ->  DCS 1 $ r Ps SP q ST  (DCS 0 $ r ST: not known)
inline constexpr std::string_view kCursorShapeQuery = "\x1bP$q q\x1b\\";

// XTVERSION, the terminal's name and version.
//   CSI > 0 q  ->  DCS > | name(version) ST
inline constexpr std::string_view kTerminalNameQuery = "\x1b[>0q";

// DA1, the primary device attributes. Every terminal answers it, and in
// order, so its reply comes after those to everything asked before it.
//   CSI c  ->  CSI ? Ps ; ... c
inline constexpr std::string_view kPrimaryAttributesQuery = "\x1b[c";

// DA2: CSI > c. Answered by terminal emulators (CSI > Pp ; Pv ; Pc c); the
// Linux console does not answer it.
inline constexpr std::string_view kSecondaryAttributesQuery = "\x1b[>c";

// DECRQM, whether a DEC private mode is known.
//   CSI ? n $ p  ->  CSI ? n ; v $ y  (v: 1 set, 2 reset, 0 not known,
//                                      3 and 4 set and reset for good)
std::string DecModeQuery(DecMode mode);

// A colour as the terminal has it, BEL-terminated like what we set.
//   OSC 4 ; n ; ? BEL   ->  OSC 4 ; n ; rgb:rrrr/gggg/bbbb BEL or ST
//   OSC 10 ; ? BEL (12) ->  OSC 10 ; rgb:rrrr/gggg/bbbb BEL or ST
std::string PaletteColourQuery(int entry);
std::string ColourQuery(OscColour which);

}  // namespace colordemo
