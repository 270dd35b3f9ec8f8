// The terminal modes the console switches, as an ordered list of (enter,
// leave) pairs: entered in order, left by replaying the leave bytes in
// reverse. One list gives the bytes of the normal end, the fatal error and
// the signal path alike. Whatever changes something the terminal holds sets
// its pair here as it makes the change; which modes a PC screen wants is
// console_modes.h.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>

namespace colordemo {

// In the order they are entered. The prompt's row comes first so that the
// cursor goes there last, once nothing else moves it; the alternate screen
// next, so that it saves the cursor before anything moves it and the
// keyboard flags (kept per screen) are pushed and popped on it; the
// cursor's shape and colour next, so that they are given back once the
// cursor shows.
enum class Mode {
  kPromptRow,
  kAlternateScreen,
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

  // Whether a pair was set since the last call: the copy the signal path
  // holds is out of date then.
  bool TakeChanged();

 private:
  struct Pair {
    std::string enter, leave;
    Resend resend = Resend::kOnRepaint;
  };
  static constexpr std::size_t kModes = static_cast<std::size_t>(Mode::kSynchronizedOutput) + 1;
  std::array<Pair, kModes> pairs_;
  bool changed_ = false;
};

}  // namespace colordemo
