// The operating system commands the console sends: the terminal's colours
// set and reset, and text put on the clipboard. Each ends in BEL, which
// every terminal takes (some do not take ST), and carries one setting:
// some terminals take only the first of several.
#pragma once

#include <string>
#include <string_view>

#include "console/sequences/colours.h"

namespace colordemo {

// The colours OSC sets, asks for and resets; a reset's code is 100 more.
enum class OscColour {
  kPalette = 4,      // one entry of the palette
  kForeground = 10,  // the default foreground
  kCursor = 12,
};

// OSC 10 or 12 ; value: the default foreground or the cursor's colour.
std::string SetColour(OscColour which, std::string_view value);
void AppendSetColour(std::string& out, OscColour which, Rgb colour);
// OSC 4 ; entry ; value.
std::string SetPaletteColour(int entry, std::string_view value);

// OSC 110 ; or 112 ; back to the terminal's own. The empty parameter is
// there for mlterm, which takes the BEL of an OSC without one into its text
// and drops the sequence that follows.
std::string ResetColour(OscColour which);
// OSC 104 ; entry. Never a bare OSC 104: that resets the whole palette,
// entries beyond the sixteen too.
std::string ResetPaletteColour(int entry);

// The Linux console's own palette sequences, no OSC: ESC ] P n rrggbb sets
// entry n (ANSI numbers, one hex digit) of the console's palette, ESC ] R
// gives back its default (the one setvtrgb sets).
std::string LinuxPaletteColour(int entry, Rgb colour);
inline constexpr std::string_view kLinuxPaletteReset = "\x1b]R";

// OSC 52 ; c ; base64 ST: the terminal puts the text on the clipboard.
std::string ClipboardCopy(std::string_view base64);

}  // namespace colordemo
