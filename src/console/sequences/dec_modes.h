// The DEC private modes the console switches: CSI ? n h sets one, CSI ? n l
// resets it.
#pragma once

#include <string>

namespace colordemo {

enum class DecMode {
  kCursorVisible = 25,
  kMouseButtons = 1000,           // presses and releases, no motion
  kMouseSgrCoordinates = 1006,    // the reports in SGR's form
  kMouseUrxvtCoordinates = 1015,  // the reports in urxvt's form
  kAlternateScreen = 1049,     // saves the cursor, then a screen of its own; reset brings both back
  kSynchronizedOutput = 2026,  // the terminal shows nothing until reset
};

std::string DecSet(DecMode mode);
std::string DecReset(DecMode mode);

// Mouse button reports, presses and releases only (no motion): SGR's form
// where the terminal has it, else urxvt's, else the plain one. Off in the
// reverse order.
std::string MouseOn();
std::string MouseOff();

}  // namespace colordemo
