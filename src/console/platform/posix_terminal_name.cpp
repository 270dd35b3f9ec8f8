/*
 * Answers yes unconditionally: on POSIX the TERM variable names the terminal.
 */
#include "console/terminal/terminal_name.h"

namespace colordemo {

bool TerminalNamedByTerm() {
  return true;
}

}  // namespace colordemo
