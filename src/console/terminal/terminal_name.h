// Whether the platform's terminals are told apart by TERM: where they are,
// an unset or dumb TERM means the program cannot place its cursor; the
// Windows console needs no name. Defined by the platform library.
#pragma once

namespace colordemo {

bool TerminalNamedByTerm();

}  // namespace colordemo
