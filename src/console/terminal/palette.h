// The terminal's sixteen colours: the user's as the terminal reports them,
// ours (the PC palette) while the console runs, whether ours took, and the
// user's given back at every end.
#pragma once

#include <string>
#include <string_view>

#include "console/sequences/sgr.h"
#include "console/terminal/capabilities.h"
#include "console/terminal/terminal_modes.h"

namespace colordemo {

// The sixteen asked one by one: some terminals answer only the first of
// several.
void AppendPaletteQueries(std::string& out);

// The PC palette, one entry per sequence (some terminals take only the
// first of several) and BEL-terminated (some do not take ST).
std::string PaletteSequence(bool linuxConsole);
// The user's palette back: each entry the terminal reported as it was, the
// others reset one by one. The Linux console resets all at once.
std::string PaletteRestore(bool linuxConsole, const ReportedColours& found);

// `coloursToSet`, then the same colours asked again, then the attributes
// request. Sent only once the start-up replies are in: a terminal may answer
// colour queries only after it has read all it was sent, so colours set in
// the same write would come back as the user's.
std::string ColourCheck(std::string_view coloursToSet);

// Sets ours before the user's are known and returns the colour check; until
// the user's colours are taken over, every end resets what was set.
std::string StartColourCheck(TerminalModes& modes);
// Ours while the console runs, the user's as found back at every end;
// on the Linux console the palette it has.
void SetPalette(TerminalModes& modes, bool linuxConsole, const ReportedColours& found);

// How the PC colours are drawn, by what the colour check read back: the
// palette took unless the read-back names other colours, and then they go
// as 24-bit colour.
ColourStyle ColoursThatTook(const ReportedColours& readBack);

}  // namespace colordemo
