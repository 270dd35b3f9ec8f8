// Whether the terminal named by TERM can show the program at all.
#pragma once

#include <optional>
#include <string>

namespace colordemo {

// What to tell the user when `term` (the value of TERM, null when unset)
// names no terminal that can place the cursor; nothing when it can.
std::optional<std::string> TerminalProblem(const char* term);

}  // namespace colordemo
