// The terminal modes the console switches, as an ordered list of (enter,
// leave) pairs: entered in order, left by replaying the leave bytes in
// reverse. One list gives the bytes of the normal end, the fatal error and
// the signal path alike.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace colordemo {

// In the order they are entered. The cursor's shape comes first so that it
// is given back last, once the cursor shows again.
enum class Mode {
  kCursorShape,
  kHiddenCursor,
  kPalette,
  kScrollRegion,
  kKeyboardFlags,
  kSynchronizedOutput,
};

// Whether a repaint sends the mode's enter bytes again. A push onto the
// terminal's keyboard-flag stack must not be repeated: it would stack.
enum class Resend { kOnRepaint, kNever };

class TerminalModes {
 public:
  void Set(Mode mode, std::string enter, std::string leave, Resend resend = Resend::kOnRepaint);

  std::string Enter() const;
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

// The modes of a PC text screen on this terminal: no cursor while drawing,
// the PC palette, line feeds that scroll rows 1-24 only, and what the
// terminal offers beyond that.
TerminalModes ConsoleModes(bool linuxConsole, bool kittyKeyboard, bool synchronizedOutput);

// Gives the terminal the cursor shape it had (the default when unknown).
std::string CursorShapeRestore(bool linuxConsole, const std::optional<std::string>& reported);

}  // namespace colordemo
