// Turns what the terminal shows into what the screen model holds, with as
// few bytes as it can: a cell diff, cheap cursor motion, SGR changes only,
// erase and scroll commands where they are cheaper. The one place where code
// page 437 becomes UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/render/blink.h"
#include "console/screen/screen.h"
#include "console/sequences/sgr.h"

namespace colordemo {

struct RenderOptions {
  bool utf8 = true;
  bool linuxConsole = false;  // cursor shapes and bright colours differ there
  int terminalColumns = kColumns;
  int terminalRows = kRows;  // 24: row 25 is kept in the model only
  ColourStyle colours;
  // The cursor, where shown, takes a colour that shows on the cell under it
  // (as the cursor's colour and, where `cursorForeground`, the default
  // foreground).
  bool cursorColour = false;
  bool cursorForeground = true;
  // Erases take the current background: where not, blanks in a colour are
  // written, and nothing is scrolled, inserted or deleted.
  bool backColourErase = true;
  // CHA, ECH and SU may be sent: where not, the cursor moves by CUP and the
  // relative motions, blanks are written and scrolled rows drawn again.
  bool extendedCsi = true;
  BlinkDrawing blink = BlinkDrawing::kTerminal;
};

// What the terminal is known to show. Unknown cells are marked foreign.
struct Display {
  Display();

  std::array<Cell, kCells> cells;
  std::uint32_t clears = 0;
  std::uint32_t scrolls = 0;
  int row = 0, column = 0;  // terminal cursor; 0 = unknown
  std::optional<Pen> pen;   // unknown until the first SGR
  bool cursorVisible = false;
  std::optional<bool> insertShape;  // shape last set; none = terminal's own
  std::optional<int> cursorColour;  // PC colour last set; none = terminal's own
  // The screen's row versions as last drawn; a display follows one screen.
  std::array<std::uint32_t, kRows> rowVersions{};
  bool rowsKnown = false;
  BlinkDrawing blink = BlinkDrawing::kTerminal;  // how blinking cells were drawn
};

// What a frame changed of the cursor's looks, so that the undo goes with
// the change.
struct CursorChanges {
  bool shape = false;
  bool colour = false;
};

// Appends to `out` the bytes that make `display` show `wanted`, and updates
// `display` to match.
CursorChanges Render(const Screen& wanted, Display& display, const RenderOptions& options,
                     std::string& out);

// A display that matches nothing, so the next render repaints every cell.
void Invalidate(Display& display);

// Bytes sent besides the renderer's put the terminal's cursor top left (as
// setting the scroll region does).
void CursorHomed(Display& display);

// The PC colour a cursor over `under` is drawn in: its text colour, as on
// the PC, unless that is the background too.
int CursorColourFor(const Cell& under);

}  // namespace colordemo
