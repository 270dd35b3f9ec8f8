// Pick on the controlling terminal, as the platform opens it.
#include "chooser/pick.h"

#include "console/terminal/open_terminal.h"

namespace colordemo {

std::optional<Choice> Pick(const PickOptions& options) {
  return PickWithOutcome(options).choice;
}

PickOutcome PickWithOutcome(const PickOptions& options) {
  CheckPickOptions(options);
  const auto terminal = OpenTerminal(TerminalOn::kControllingTerminal);
  return PickOnWithOutcome(*terminal, options);
}

}  // namespace colordemo
