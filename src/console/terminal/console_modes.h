// The modes of a PC text screen on a terminal, set in the one list of
// modes (terminal_modes.h): what the take-over switches on, the keyboard
// flags, synchronized frames, mouse reports and the shell prompt's place.
#pragma once

#include <string>

#include "console/render/blink.h"
#include "console/terminal/capabilities.h"
#include "console/terminal/terminal_modes.h"

namespace colordemo {

// What a program asked of the take-over beyond the fixed modes.
struct SessionOptions {
  bool setPalette = true;  // the PC palette; else the terminal's own colours stay
  // The terminal shows again what it showed before, once the program ends.
  bool restoreScreen = false;
  BlinkStyle blink = BlinkStyle::kConsole;
};

// The modes of a PC text screen on this terminal: no cursor while drawing,
// line feeds that scroll rows 1-24 only, the alternate screen where asked,
// and what the terminal offers beyond that. The palette registers its own.
TerminalModes ConsoleModes(bool linuxConsole, const Capabilities& capabilities,
                           const SessionOptions& options = {});

// Every key as an escape code: returns the push, whose pop it registers.
std::string UseKeyboardFlags(TerminalModes& modes);
// Frames as whole updates: registers the close of one cut short.
void UseSynchronizedOutput(TerminalModes& modes);

// Where the terminal has synchronized output, a frame opens and closes its
// own update, and the terminal shows it only once it is whole. Leaving the
// modes closes one cut short.
void SynchronizeFrame(std::string& frame);

// Mouse button reports on or off.
void SetMouseReports(TerminalModes& modes, bool on, std::string& out);

// Puts the cursor at the start of `row`, scrolling the screen up once for
// row `rows` + 1.
std::string PromptPlacement(int row, int rows);

}  // namespace colordemo
