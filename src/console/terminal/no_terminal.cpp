/*
 * Turns an errno value into the exception's message.
 */
#include "console/terminal/no_terminal.h"

#include <cstring>
#include <string>

namespace colordemo {

// Copies strerror's text at once: a later call may overwrite it.
NoTerminal::NoTerminal(int error)
    : std::runtime_error(std::string("no terminal to draw on: /dev/tty: ") + std::strerror(error)),
      error_(error) {}

}  // namespace colordemo
