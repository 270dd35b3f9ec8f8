#include "console/terminal_modes.h"

namespace colordemo {

namespace {

constexpr const char* kPcRgb[16] = {
    "00/00/00", "00/00/aa", "00/aa/00", "00/aa/aa", "aa/00/00", "aa/00/aa", "aa/55/00", "aa/aa/aa",
    "55/55/55", "55/55/ff", "55/ff/55", "55/ff/ff", "ff/55/55", "ff/55/ff", "ff/ff/55", "ff/ff/ff"};

// ANSI palette entry n shows the PC colour whose bits 0 and 2 are swapped.
int PcOfAnsi(int ansi) {
  return (ansi & 0b1010) | ((ansi & 1) << 2) | ((ansi & 4) >> 2);
}

std::string PaletteSequence(bool linuxConsole) {
  std::string out;
  if (linuxConsole) {
    // ESC ] P n rrggbb: seven hex digits, no terminator.
    for (int ansi = 0; ansi < 16; ++ansi) {
      const char* rgb = kPcRgb[PcOfAnsi(ansi)];
      out += "\x1b]P";
      out += "0123456789abcdef"[ansi];
      out += {rgb[0], rgb[1], rgb[3], rgb[4], rgb[6], rgb[7]};
    }
    return out;
  }
  out = "\x1b]4";
  for (int ansi = 0; ansi < 16; ++ansi) {
    out += ';' + std::to_string(ansi) + ";rgb:" + kPcRgb[PcOfAnsi(ansi)];
  }
  out += "\x1b\\";
  return out;
}

}  // namespace

void TerminalModes::Set(Mode mode, std::string enter, std::string leave, Resend resend) {
  pairs_[static_cast<std::size_t>(mode)] = Pair{std::move(enter), std::move(leave), resend};
}

std::string TerminalModes::Enter() const {
  std::string out;
  for (const Pair& pair : pairs_) out += pair.enter;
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

TerminalModes ConsoleModes(bool linuxConsole, bool kittyKeyboard, bool synchronizedOutput) {
  TerminalModes modes;
  modes.Set(Mode::kHiddenCursor, "\x1b[?25l", "\x1b[?25h");
  modes.Set(Mode::kPalette, PaletteSequence(linuxConsole),
            linuxConsole ? "\x1b]R" : "\x1b]104\x1b\\");
  // The colours go back to the terminal's own with the scroll region.
  modes.Set(Mode::kScrollRegion, "\x1b[1;24r", "\x1b[r\x1b[0m");
  if (kittyKeyboard) {
    // Every key as an escape code with its text, modifiers alone included.
    modes.Set(Mode::kKeyboardFlags, "\x1b[>27u", "\x1b[<u", Resend::kNever);
  }
  // Frames open and close their own updates; leaving closes one cut short.
  if (synchronizedOutput) modes.Set(Mode::kSynchronizedOutput, "", "\x1b[?2026l");
  return modes;
}

std::string CursorShapeRestore(bool linuxConsole, const std::optional<std::string>& reported) {
  if (linuxConsole) return "\x1b[?0c";
  return "\x1b[" + reported.value_or("0") + " q";
}

}  // namespace colordemo
