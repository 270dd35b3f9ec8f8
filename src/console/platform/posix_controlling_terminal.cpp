/*
 * Opens /dev/tty without letting it become the controlling terminal, then moves the descriptor
 * above standard error.
 */
#include "console/platform/posix_controlling_terminal.h"

#include <fcntl.h>

#include "console/platform/posix_signals.h"

namespace colordemo::posix {

int OpenControllingTerminal(int access) {
  return AboveStandard(::open("/dev/tty", access | O_CLOEXEC | O_NOCTTY));
}

}  // namespace colordemo::posix
