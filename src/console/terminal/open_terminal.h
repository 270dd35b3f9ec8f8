// The terminal the program runs on, opened the way the platform does it.
// The build links the one platform library that defines this, so callers
// never learn which platform they run on.
#pragma once

#include <memory>

#include "console/terminal/no_terminal.h"
#include "console/terminal/terminal.h"

namespace colordemo {

enum class TerminalOn {
  // Standard input and output, whatever they are (a pipe, a file): the
  // program's own drawing.
  kStandardStreams,
  // The process's controlling terminal, whatever the standard streams are;
  // for its lifetime standard input and output are that terminal, and the
  // caller's own are put back at the end (see Pick in chooser/pick.h).
  kControllingTerminal,
};

// Takes over the terminal (raw input, the signal handlers) until the object
// is destroyed. Throws NoTerminal when kControllingTerminal finds none; the
// terminal and the standard streams are untouched then.
std::unique_ptr<Terminal> OpenTerminal(TerminalOn on);

}  // namespace colordemo
