// The program's terminal on Windows: the console of standard input and
// output, or for Pick the console itself (CONIN$ and CONOUT$), which leaves
// the standard streams as they are, so a result can go to standard output.
#include "console/platform/windows_terminal.h"
#include "console/terminal/open_terminal.h"
#include "console/terminal/terminal_name.h"

namespace colordemo {

std::unique_ptr<Terminal> OpenTerminal(TerminalOn on) {
  return std::make_unique<WindowsTerminal>(
      WindowsTerminalOptions{.consoleDevices = on == TerminalOn::kControllingTerminal});
}

bool TerminalNamedByTerm() {
  return false;
}

}  // namespace colordemo
