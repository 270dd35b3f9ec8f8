// What the program may change of the Windows console, as it was found, and
// the calls that give it back: the input and output modes, the code pages,
// the cursor's size and visibility, the colour table, the text attribute
// and the screen buffer on view.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <optional>

namespace colordemo::windows {

struct FoundConsole {
  HANDLE in = INVALID_HANDLE_VALUE, out = INVALID_HANDLE_VALUE;
  std::optional<DWORD> inMode, outMode;  // none: not a console
  UINT inputCodePage = 0, outputCodePage = 0;
  CONSOLE_CURSOR_INFO cursor{};
  WORD attributes = 0x07;
  std::array<COLORREF, 16> colourTable{};
  bool colourTableKnown = false;
};

// Reads what `in` and `out` are now.
FoundConsole FindConsole(HANDLE in, HANDLE out);

// Puts each thing back that differs from how it was found; the screen
// buffer `out` is shown again.
void GiveBackConsole(const FoundConsole& found);

// Sets the colour table of `out` (entries by PC colour number, which are the
// console's own); true if the console reports it taken.
bool SetColourTable(HANDLE out, const std::array<COLORREF, 16>& table);

}  // namespace colordemo::windows
