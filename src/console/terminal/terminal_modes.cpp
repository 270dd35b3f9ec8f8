#include "console/terminal/terminal_modes.h"

#include <algorithm>

#include "console/sequences/colours.h"

namespace colordemo {

namespace {

// An OSC that sets `code` (with `entry`, if any) to `value`.
std::string Osc(std::string_view code, std::string_view value) {
  std::string out = "\x1b]";
  out += code;
  out += ';';
  out += value;
  out += '\a';
  return out;
}

// The colour as reported, or the reset for it.
std::string GiveBack(std::string_view code, std::string_view reset,
                     const std::optional<std::string>& reported) {
  if (reported && !reported->empty()) return Osc(code, *reported);
  return "\x1b]" + std::string(reset) + '\a';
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
    if (linuxConsole) {
      // ESC ] P n rrggbb: seven hex digits, no terminator.
      std::string value = RgbValue(rgb);
      out += "\x1b]P";
      out += "0123456789abcdef"[ansi];
      out += value.substr(4, 2) + value.substr(7, 2) + value.substr(10, 2);
    } else {
      out += Osc("4;" + std::to_string(ansi), RgbValue(rgb));
    }
  }
  return out;
}

std::string PaletteRestore(bool linuxConsole, const ReportedColours& found) {
  if (linuxConsole) return "\x1b]R";
  std::string out;
  for (int ansi = 0; ansi < 16; ++ansi) {
    // Never a bare OSC 104: it would also reset entries beyond the sixteen.
    std::string n = std::to_string(ansi);
    out += GiveBack("4;" + n, "104;" + n, found.palette[static_cast<std::size_t>(ansi)]);
  }
  return out;
}

std::string CursorColourRestore(const ReportedColours& found) {
  // The resets carry an empty parameter: mlterm takes the BEL of an OSC
  // without one as part of its text and drops the sequence that follows.
  return GiveBack("12", "112;", found.cursor) + GiveBack("10", "110;", found.foreground);
}

TerminalModes ConsoleModes(bool linuxConsole, const Capabilities& capabilities) {
  TerminalModes modes;
  modes.Set(Mode::kHiddenCursor, "\x1b[?25l", "\x1b[?25h");
  modes.Set(Mode::kPalette, PaletteSequence(linuxConsole),
            PaletteRestore(linuxConsole, capabilities.found));
  // The colours go back to the terminal's own with the scroll region.
  modes.Set(Mode::kScrollRegion, "\x1b[1;24r", "\x1b[r\x1b[0m");
  if (capabilities.kittyKeyboard) {
    // Every key as an escape code with its text, modifiers alone included.
    modes.Set(Mode::kKeyboardFlags, "\x1b[>27u", "\x1b[<u", Resend::kNever);
  }
  // Frames open and close their own updates; leaving closes one cut short.
  if (capabilities.synchronizedOutput) modes.Set(Mode::kSynchronizedOutput, "", "\x1b[?2026l");
  return modes;
}

std::string CursorShapeRestore(bool linuxConsole, const std::optional<std::string>& reported) {
  if (linuxConsole) return "\x1b[?0c";
  // 0 and 1 are both a blinking block, but kitty reports its own shape,
  // whatever it is set to, as 1 and gives it back for 0, and reports a
  // blinking block set as 1 as 0. Elsewhere 0 is the same blinking block as
  // 1 (xterm, mlterm) or the terminal's own shape, reported as itself (foot).
  if (!reported) return "\x1b[0 q";
  if (*reported == "0" || *reported == "1") return *reported == "0" ? "\x1b[1 q" : "\x1b[0 q";
  return "\x1b[" + *reported + " q";
}

std::string PromptPlacement(int row, int rows) {
  if (row <= 1) return "\x1b[H";
  // A line feed from the row above scrolls when that is the bottom row.
  int above = std::min(row - 1, rows);
  return "\x1b[" + std::to_string(above) + ";1H\r\n";
}

}  // namespace colordemo
