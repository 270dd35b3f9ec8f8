// The commands asked are about Unix terminals (tmux's options): on the
// Windows console there is nothing to ask, and the answer is none.
#include "console/terminal/command_output.h"

namespace colordemo {

std::optional<std::string> CommandOutput(const std::vector<std::string>&,
                                         std::chrono::milliseconds) {
  return std::nullopt;
}

}  // namespace colordemo
