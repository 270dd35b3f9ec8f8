// The one way to the controlling terminal, /dev/tty.
#pragma once

namespace colordemo::posix {

// A new descriptor for the controlling terminal opened with `access`
// (O_RDWR, O_WRONLY), close-on-exec and above the standard descriptors;
// -1 with errno set when there is none.
int OpenControllingTerminal(int access);

}  // namespace colordemo::posix
