/*
 * Keeps one enter and leave pair per mode, indexed by the enum's value, and joins them into the
 * strings to send; a mode never set adds nothing.
 */
#include "console/terminal/terminal_modes.h"

#include <algorithm>
#include <utility>

namespace colordemo {

void TerminalModes::Set(Mode mode, std::string enter, std::string leave, Resend resend) {
  // Replaces both halves at once, so a later give-back supersedes the earlier one.
  pairs_[static_cast<std::size_t>(mode)] = Pair{std::move(enter), std::move(leave), resend};
  changed_ = true;
}

std::string TerminalModes::Enter(std::initializer_list<Mode> skipped) const {
  std::string out;
  for (std::size_t i = 0; i < kModes; ++i) {
    if (std::find(skipped.begin(), skipped.end(), static_cast<Mode>(i)) == skipped.end()) {
      out += pairs_[i].enter;
    }
  }
  return out;
}

std::string TerminalModes::EnterAgain() const {
  std::string out;
  for (const Pair& pair : pairs_) {
    if (pair.resend == Resend::kOnRepaint) out += pair.enter;
  }
  return out;
}

std::string TerminalModes::Leave() const {
  std::string out;
  for (auto pair = pairs_.rbegin(); pair != pairs_.rend(); ++pair) out += pair->leave;
  return out;
}

bool TerminalModes::TakeChanged() {
  // Reading clears the flag, so a caller that gets true must pass the pairs on then.
  return std::exchange(changed_, false);
}

}  // namespace colordemo
