#include "console/terminal/terminal_modes.h"

#include <algorithm>

#include "console/screen/cell.h"
#include "console/sequences/colours.h"
#include "console/sequences/csi.h"
#include "console/sequences/dec_modes.h"
#include "console/sequences/osc.h"
#include "console/sequences/sgr.h"

namespace colordemo {

namespace {

// Every key as an escape code with its text, modifiers alone included.
constexpr int kKeyboardFlags = 27;

// The colour as reported, or the reset for it.
std::string GiveBack(OscColour which, const std::optional<std::string>& reported) {
  if (reported && !reported->empty()) return SetColour(which, *reported);
  return ResetColour(which);
}

}  // namespace

void TerminalModes::Set(Mode mode, std::string enter, std::string leave, Resend resend) {
  pairs_[static_cast<std::size_t>(mode)] = Pair{std::move(enter), std::move(leave), resend};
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

std::string PaletteSequence(bool linuxConsole) {
  std::string out;
  for (int ansi = 0; ansi < 16; ++ansi) {
    Rgb rgb = kPcRgb[static_cast<std::size_t>(SwapRedBlue(ansi))];
    out += linuxConsole ? LinuxPaletteColour(ansi, rgb) : SetPaletteColour(ansi, RgbValue(rgb));
  }
  return out;
}

std::string PaletteRestore(bool linuxConsole, const ReportedColours& found) {
  if (linuxConsole) return std::string(kLinuxPaletteReset);
  std::string out;
  for (int ansi = 0; ansi < 16; ++ansi) {
    const std::optional<std::string>& reported = found.palette[static_cast<std::size_t>(ansi)];
    out += reported && !reported->empty() ? SetPaletteColour(ansi, *reported)
                                          : ResetPaletteColour(ansi);
  }
  return out;
}

std::string CursorColourRestore(const ReportedColours& found) {
  return GiveBack(OscColour::kCursor, found.cursor) +
         GiveBack(OscColour::kForeground, found.foreground);
}

TerminalModes ConsoleModes(bool linuxConsole, const Capabilities& capabilities) {
  TerminalModes modes;
  modes.Set(Mode::kHiddenCursor, DecReset(DecMode::kCursorVisible),
            DecSet(DecMode::kCursorVisible));
  modes.Set(Mode::kPalette, PaletteSequence(linuxConsole),
            PaletteRestore(linuxConsole, capabilities.found));
  // The colours go back to the terminal's own with the scroll region.
  modes.Set(Mode::kScrollRegion, ScrollRegion(1, kTextAreaRows),
            std::string(kResetScrollRegion) + std::string(kSgrReset));
  if (capabilities.kittyKeyboard) {
    modes.Set(Mode::kKeyboardFlags, PushKeyboardFlags(kKeyboardFlags),
              std::string(kPopKeyboardFlags), Resend::kNever);
  }
  // Frames open and close their own updates; leaving closes one cut short.
  if (capabilities.synchronizedOutput) {
    modes.Set(Mode::kSynchronizedOutput, "", DecReset(DecMode::kSynchronizedOutput));
  }
  return modes;
}

std::string CursorShapeRestore(bool linuxConsole, const std::optional<std::string>& reported) {
  if (linuxConsole) return LinuxCursor(kLinuxCursorDefault);
  // 0 and 1 are both a blinking block, but kitty reports its own shape,
  // whatever it is set to, as 1 and gives it back for 0, and reports a
  // blinking block set as 1 as 0. Elsewhere 0 is the same blinking block as
  // 1 (xterm, mlterm) or the terminal's own shape, reported as itself (foot).
  if (!reported) return CursorShape(kShapeDefault);
  if (*reported == "0") return CursorShape(kShapeBlinkingBlock);
  if (*reported == "1") return CursorShape(kShapeDefault);
  return CursorShapeAsReported(*reported);
}

std::string PromptPlacement(int row, int rows) {
  if (row <= 1) return std::string(kCursorHome);
  // A line feed from the row above scrolls when that is the bottom row.
  int above = std::min(row - 1, rows);
  return CursorPositionInFull(above, 1) + "\r\n";
}

}  // namespace colordemo
