// The terminal modes the console switches, as an ordered list of (enter,
// leave) pairs: entered in order, left by replaying the leave bytes in
// reverse. One list gives the bytes of the normal end, the fatal error and
// the signal path alike. Whatever changes something the terminal holds sets
// its pair here as it makes the change.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>

#include "console/terminal/capabilities.h"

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

// What a program asked of the take-over beyond the fixed modes.
struct SessionOptions {
  bool setPalette = true;  // the PC palette; else the terminal's own colours stay
  // The terminal shows again what it showed before, once the program ends.
  bool restoreScreen = false;
};

// The modes of a PC text screen on this terminal: no cursor while drawing,
// line feeds that scroll rows 1-24 only, the alternate screen where asked,
// and what the terminal offers beyond that. The palette registers its own.
// `noAlternateScreen`: the Linux console, or a terminal that ignores it.
TerminalModes ConsoleModes(bool noAlternateScreen, const Capabilities& capabilities,
                           const SessionOptions& options = {});

// Every key as an escape code: returns the push, whose pop it registers.
std::string UseKeyboardFlags(TerminalModes& modes);
// Frames as whole updates: registers the close of one cut short.
void UseSynchronizedOutput(TerminalModes& modes);

// Where the terminal has synchronized output, a frame opens and closes its
// own update, and the terminal shows it only once it is whole. Leaving the
// modes closes one cut short.
void SynchronizeFrame(std::string& frame);

// Mouse button reports on or off.
void SetMouseReports(TerminalModes& modes, bool on, std::string& out);

// Puts the cursor at the start of `row`, scrolling the screen up once for
// row `rows` + 1.
std::string PromptPlacement(int row, int rows);

}  // namespace colordemo
