// The terminal's cursor: hidden from the take-over on and shown again at
// every end; its shape and colour, which the renderer sets to suit the cell
// under it, given back as the terminal reported them, or as its own.
#pragma once

#include <optional>
#include <string>

#include "console/render/render.h"
#include "console/terminal/capabilities.h"
#include "console/terminal/terminal_modes.h"

namespace colordemo {

// The cursor's colour and the default foreground as they are: some
// terminals draw the cursor in the default foreground and take no cursor
// colour.
void AppendCursorColourQueries(std::string& out);

// The cursor's colour and the default foreground back as found, or the
// terminal's own.
std::string CursorColourRestore(const ReportedColours& found);

// Gives the terminal the cursor shape it had (its own when unknown), in the
// terms of the terminal that `terminalName` (its XTVERSION answer) names.
std::string CursorShapeRestore(bool linuxConsole, const std::optional<std::string>& terminalName,
                               const std::optional<std::string>& reported);

// No cursor while the console draws, until a frame shows it.
void HideCursor(TerminalModes& modes);

// The cursor's shape and colour as the frames change them: each change's
// undo goes into the modes with the frame that makes it.
class CursorLooks {
 public:
  // `coloured`: the terminal takes the colour sequences (OSC).
  CursorLooks(bool linuxConsole, bool coloured)
      : linuxConsole_(linuxConsole), coloured_(coloured) {}

  // The shape and colours the terminal reported so far, to be given back:
  // a report that comes once a frame has changed them changes the undo.
  void Reported(const Capabilities& capabilities, TerminalModes& modes);
  // Whether frames colour the cursor; not on the Linux console, where the
  // sequences would show as text.
  bool Coloured() const { return coloured_ && !linuxConsole_; }
  // The terminal that TERM named the Linux console answered as an emulator
  // does: its shapes and colours from now on, and its shape given back.
  void NotTheLinuxConsole(TerminalModes& modes);
  // What a frame just changed of the cursor's looks.
  void Drawn(CursorChanges changes, TerminalModes& modes);

 private:
  void RegisterShape(TerminalModes& modes) const;
  void RegisterColour(TerminalModes& modes) const;

  bool linuxConsole_;
  bool coloured_;
  std::optional<std::string> shape_;
  std::optional<std::string> terminalName_;
  ReportedColours found_;
  bool shapeChanged_ = false;
  bool colourChanged_ = false;
};

}  // namespace colordemo
