// One call for programs that want a colour: takes over the terminal, runs
// the chooser and gives the terminal back.
//
//   auto choice = colordemo::Pick({.foreground = 14, .background = 1, .offerBlink = true});
//   if (choice) Use(choice->foreground, choice->background, choice->blink);
#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "console/screen/requires_cxx20.h"  // first: says so below C++20
#include "console/sequences/colours.h"
#include "console/terminal/no_terminal.h"
#include "console/terminal/terminal.h"

namespace colordemo {

struct PickOptions {
  // Code page 437 bytes, shown as given (NOTITLE too); empty: the chooser's own.
  std::string title{};
  std::string subtitle{};
  bool showTitle = true;  // false: that row blank
  bool showSubtitle = true;
  int foreground = 7;  // the starting colours: 0-15 on 0-7
  int background = 0;
  bool offerBlink = false;  // a second step between the standard and the blinking form
  bool showValues = false;  // the numbers of the current colours under the grid
  // Ctrl+C (or an interrupt signal) ends the chooser without a choice, so
  // the user can always back out; false: the chooser takes it as a key it
  // has no use for, and only Enter ends it.
  bool cancelOnCtrlC = true;
  bool mouse = true;  // clicks may choose too, where the terminal reports them
  // kTerminal: a preview in the user's own theme, no palette set.
  Palette palette = Palette::kPc;
  // Draws over the screen as it is and leaves the chooser's last screen on
  // view; otherwise the screen comes back as it was (the alternate screen).
  bool drawInline = false;
  // Who makes the blinking sample blink: the chooser itself (the default,
  // as terminals disagree on SGR 5: many draw it still, xterm hides the
  // text), the terminal by SGR 5, or nobody (reduced motion). The choice
  // returned is the same either way.
  BlinkStyle blink = BlinkStyle::kConsole;
};

struct Choice {
  int foreground = 7;  // 0-15
  int background = 0;  // 0-7
  bool blink = false;
  int attribute = 7;  // background * 16 + foreground, + 16 when blinking
  // The colours as the chooser showed them. Under kTerminal they were the
  // terminal's ANSI colours SwapRedBlue(foreground) and
  // SwapRedBlue(background), with the values it reported for them: none
  // where it did not say.
  Palette palette = Palette::kPc;
  std::optional<Rgb> foregroundRgb{}, backgroundRgb{};

  bool operator==(const Choice&) const = default;
};

enum class PickEnd {
  kChosen,
  kCancelled,   // Ctrl+C, with cancelOnCtrlC (the default)
  kInputEnded,  // the terminal went away or its input ended
};

struct PickOutcome {
  PickEnd end = PickEnd::kInputEnded;
  std::optional<Choice> choice{};  // for kChosen

  bool operator==(const PickOutcome&) const = default;
};

// Draws on the controlling terminal (/dev/tty), so that what the caller's
// standard input and output are (a pipe, a file) does not matter. Nothing
// when the chooser ended without a choice.
//
// Throws std::invalid_argument for starting colours out of range, and
// NoTerminal (console/terminal/no_terminal.h, a std::runtime_error) when
// there is no terminal to draw on; the terminal is untouched then.
//
// While it runs, and on every way out of it (a return, an exception):
//  - descriptors 0 and 1 are the terminal; the caller's own wait aside and
//    are put back at the end (one that was closed is closed again), and
//    stdout is flushed before. Another thread must not use 0 or 1 meanwhile.
//  - it installs its own signal handlers (on an alternate signal stack),
//    restoring the previous ones at the end: SIGINT (a cancel with
//    cancelOnCtrlC, else swallowed), SIGTSTP and SIGCONT (the terminal is
//    given back for a suspend and taken again on resume), SIGWINCH (repaint),
//    SIGPIPE ignored, and every signal whose default ends the process
//    (SIGTERM, SIGHUP, SIGQUIT, SIGUSR1/2, SIGALRM, the real-time signals,
//    the faults...): those put the terminal back, then end the process by the
//    same signal. A signal that was ignored at the start stays ignored.
//  - the terminal's modes (raw input, cursor, palette) are the chooser's, and
//    put back as found.
std::optional<Choice> Pick(const PickOptions& options = {});
// The same, telling a cancel from an input that ended.
PickOutcome PickWithOutcome(const PickOptions& options = {});

// Throws std::invalid_argument for starting colours out of range.
void CheckPickOptions(const PickOptions& options);

// The same on a terminal of the caller's: no descriptors move; the
// platform's terminal (OpenTerminal) brings its signal handlers with it
// (see above).
std::optional<Choice> PickOn(Terminal& terminal, const PickOptions& options = {});
PickOutcome PickOnWithOutcome(Terminal& terminal, const PickOptions& options = {});

}  // namespace colordemo
