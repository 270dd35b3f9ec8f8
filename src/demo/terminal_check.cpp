/*
 * Judges TERM by its text alone: a missing, empty or dumb name gives advice for the user, and any
 * other name gives nullopt.
 */
#include "demo/terminal_check.h"

#include <string_view>

namespace colordemo {

std::optional<std::string> TerminalProblem(const char* term) {
  // A string_view must not be built from null.
  const std::string_view name = term ? term : "";
  if (name.empty()) {
    return "TERM is not set, and colordemo cannot place the cursor on a terminal it does "
           "not know; set TERM to the terminal's name (such as TERM=xterm-256color)";
  }
  if (name == "dumb") {
    return "this terminal (TERM=dumb) cannot place the cursor; run colordemo in one that "
           "can, such as xterm, or set TERM to the terminal's name";
  }
  return std::nullopt;
}

}  // namespace colordemo
