#include "console/terminal/console_modes.h"

#include <algorithm>

#include "console/screen/cell.h"
#include "console/sequences/csi.h"
#include "console/sequences/dec_modes.h"
#include "console/sequences/sgr.h"
#include "console/terminal/cursor.h"

namespace colordemo {

namespace {

// Every key as an escape code with its text, modifiers alone included.
constexpr int kKeyboardFlags = 27;

// DECSC and DECRC: the cursor's place (and pen) kept, and brought back.
constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";

// The screen as it was, at every end. Entered once only: again, it would
// save the cursor where the program left it. The Linux console has no
// alternate screen (before Linux 7.0), and Emacs's term ignores it, so there
// what was drawn is erased at the end, and the cursor goes back where it was.
void SetScreenRestore(TerminalModes& modes, bool noAlternateScreen) {
  if (!noAlternateScreen) {
    modes.Set(Mode::kAlternateScreen, DecSet(DecMode::kAlternateScreen),
              DecReset(DecMode::kAlternateScreen), Resend::kNever);
    return;
  }
  std::string erase(kSgrReset);
  erase += CursorPositionInFull(kRows, 1);
  erase += "\x1b[2K\x1b[1J";  // the bottom row, then all above it
  erase += kRestoreCursor;
  modes.Set(Mode::kAlternateScreen, std::string(kSaveCursor), erase, Resend::kNever);
}

}  // namespace

TerminalModes ConsoleModes(bool noAlternateScreen, const Capabilities& capabilities,
                           const SessionOptions& options) {
  TerminalModes modes;
  if (options.restoreScreen) SetScreenRestore(modes, noAlternateScreen);
  HideCursor(modes);
  // The colours go back to the terminal's own with the scroll region.
  modes.Set(Mode::kScrollRegion, ScrollRegion(1, kTextAreaRows),
            std::string(kResetScrollRegion) + std::string(kSgrReset));
  if (capabilities.kittyKeyboard) UseKeyboardFlags(modes);
  if (capabilities.synchronizedOutput) UseSynchronizedOutput(modes);
  return modes;
}

std::string UseKeyboardFlags(TerminalModes& modes) {
  std::string push = PushKeyboardFlags(kKeyboardFlags);
  modes.Set(Mode::kKeyboardFlags, push, std::string(kPopKeyboardFlags), Resend::kNever);
  return push;
}

void UseSynchronizedOutput(TerminalModes& modes) {
  modes.Set(Mode::kSynchronizedOutput, "", DecReset(DecMode::kSynchronizedOutput));
}

void SynchronizeFrame(std::string& frame) {
  frame.insert(0, DecSet(DecMode::kSynchronizedOutput));
  frame += DecReset(DecMode::kSynchronizedOutput);
}

void SetMouseReports(TerminalModes& modes, bool on, std::string& out) {
  modes.Set(Mode::kMouse, on ? MouseOn() : "", on ? MouseOff() : "");
  out += on ? MouseOn() : MouseOff();
}

std::string PromptPlacement(int row, int rows) {
  if (row <= 1) return std::string(kCursorHome);
  // A line feed from the row above scrolls when that is the bottom row.
  int above = std::min(row - 1, rows);
  return CursorPositionInFull(above, 1) + "\r\n";
}

}  // namespace colordemo
