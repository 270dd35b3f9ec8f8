// The terminal modes the console switches, as an ordered list of (enter,
// leave) pairs: entered in order, left by replaying the leave bytes in
// reverse. One list gives the bytes of the normal end, the fatal error and
// the signal path alike.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal/capabilities.h"

namespace colordemo {

// In the order they are entered. The prompt's row comes first so that the
// cursor goes there last, once nothing else moves it; the cursor's shape
// and colour next, so that they are given back once the cursor shows.
enum class Mode {
  kPromptRow,
  kCursorShape,
  kCursorColour,
  kHiddenCursor,
  kPalette,
  kScrollRegion,
  kKeyboardFlags,
  kMouse,
  kSynchronizedOutput,
};

// Whether a repaint sends the mode's enter bytes again. A push onto the
// terminal's keyboard-flag stack must not be repeated: it would stack.
enum class Resend { kOnRepaint, kNever };

class TerminalModes {
 public:
  void Set(Mode mode, std::string enter, std::string leave, Resend resend = Resend::kOnRepaint);

  // The enter bytes of every mode but `skipped` (already sent).
  std::string Enter(std::initializer_list<Mode> skipped = {}) const;
  std::string EnterAgain() const;  // a repaint's share of Enter()
  std::string Leave() const;

 private:
  struct Pair {
    std::string enter, leave;
    Resend resend = Resend::kOnRepaint;
  };
  static constexpr std::size_t kModes = static_cast<std::size_t>(Mode::kSynchronizedOutput) + 1;
  std::array<Pair, kModes> pairs_;
};

// The PC palette, one entry per sequence (some terminals take only the
// first of several) and BEL-terminated (some do not take ST).
std::string PaletteSequence(bool linuxConsole);
// The user's palette back: each entry the terminal reported as it was, the
// others reset one by one. The Linux console resets all at once.
std::string PaletteRestore(bool linuxConsole, const ReportedColours& found);

// The cursor's colour and the default foreground back as found, or the
// terminal's own: some terminals draw the cursor in the default foreground
// and take no cursor colour.
std::string CursorColourRestore(const ReportedColours& found);

// The modes of a PC text screen on this terminal: no cursor while drawing,
// the PC palette, line feeds that scroll rows 1-24 only,
// and what the terminal offers beyond that.
TerminalModes ConsoleModes(bool linuxConsole, const Capabilities& capabilities);

// Gives the terminal the cursor shape it had (its own when unknown).
std::string CursorShapeRestore(bool linuxConsole, const std::optional<std::string>& reported);

// Puts the cursor at the start of `row`, scrolling the screen up once for
// row `rows` + 1.
std::string PromptPlacement(int row, int rows);

}  // namespace colordemo
