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

// The screen as it was, at every end. Entered once only: again, it would
// save the cursor where the program left it. The Linux console has no
// alternate screen (before Linux 7.0), so there what was drawn is erased at
// the end, and the cursor goes back where it was.
void SetScreenRestore(TerminalModes& modes, bool linuxConsole) {
  if (!linuxConsole) {
    // Erased first: where the alternate screen is ignored (mosh, Emacs's
    // term) this leaves a clean screen, the cursor top left, instead of the
    // program's rows; where it works it clears only the alternate one, and
    // the reset brings the cursor back. No DECSC here: some terminals keep
    // one saved cursor for both screens, and the reset would restore ours.
    std::string leave(kSgrReset);
    leave += kEraseScreen;
    leave += kCursorHome;
    leave += DecReset(DecMode::kAlternateScreen);
    modes.Set(Mode::kAlternateScreen, DecSet(DecMode::kAlternateScreen), leave, Resend::kNever);
    return;
  }
  std::string erase(kSgrReset);
  erase += CursorPositionInFull(kRows, 1);
  erase += kEraseLine;  // the bottom row, then all above it
  erase += kEraseAbove;
  erase += kRestoreCursor;
  modes.Set(Mode::kAlternateScreen, std::string(kSaveCursor), erase, Resend::kNever);
}

}  // namespace

TerminalModes ConsoleModes(bool linuxConsole, const Capabilities& capabilities,
                           const SessionOptions& options) {
  TerminalModes modes;
  if (options.restoreScreen) SetScreenRestore(modes, linuxConsole);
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
