// The seam between the console and the outside world: bytes out, bytes in,
// a wait that sleeps, the time, and the facts the console needs about the
// terminal.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen/requires_cxx20.h"  // first: says so below C++20

namespace colordemo {

struct TerminalInfo {
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool utf8 = true;
  // TERM names the Linux console. Where it is a virtual console of this
  // machine, its default palette (as GIO_CMAP reads it: red, green, blue of
  // each ANSI entry) is known; elsewhere (over ssh, or an emulator that
  // sets TERM=linux) the answers tell.
  bool linuxConsole = false;
  std::optional<std::array<std::uint8_t, 48>> consoleDefaultPalette;
  // The terminal answers colour queries only once it has read all it was
  // sent: colours set in the same write would come back as the user's.
  bool answersOnceAllRead = false;
  // Erases in the current background colour (GNU screen erases in the
  // default one).
  bool backColourErase = true;
  // What draws the PC colours where the palette cannot be set: 24-bit
  // colour (COLORTERM says it works), else the 256-colour indexes (GNU
  // screen).
  bool directColour = false;
  bool colours256 = false;
  // Draws the 256-colour indexes at all (the Windows console's cells have
  // sixteen colours).
  bool indexes256 = true;
  // Inside tmux, which answers palette queries without the entry number.
  bool insideTmux = false;
  // Takes OSC sequences; in Emacs's term one swallows the text after it.
  bool takesOsc = true;
  // The default foreground may be set and given back (OSC 10): vim's
  // terminal answers a set as if it asked, and the answer to the give-back
  // at the end reaches the shell as typed text.
  bool setsDefaultForeground = true;
  // Takes the cursor column (CHA), erase characters (ECH) and scroll up (SU);
  // Emacs's term has the VT100's motions only: a CHA there lands a column
  // right, the others are ignored.
  bool extendedCsi = true;
  int rows = 25;
  int columns = 80;

  // Queries and the "Hit any key" steps need a terminal on both sides.
  bool Interactive() const { return inputIsTerminal && outputIsTerminal; }
};

enum class ReadStatus { kData, kNothing, kClosed };

// Things that happened outside the byte stream since the last look.
struct TerminalEvents {
  bool interrupt = false;  // an interrupt from outside: acts as Ctrl+Break
  bool repaint = false;    // the window changed or the program was resumed
  bool hangUp = false;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  virtual TerminalInfo Info() const = 0;
  // Writes every byte, or gives up when the terminal is gone.
  virtual void Write(std::string_view bytes) = 0;
  // Appends at most `most` bytes of the input available now, without
  // waiting; the rest stays in the terminal (or pipe) until it is asked for.
  virtual ReadStatus Read(std::string& into, std::size_t most) = 0;
  // Sleeps until input arrives, an event happens or the timeout (none: no
  // limit) runs out.
  virtual void Wait(std::optional<std::chrono::milliseconds> timeout) = 0;
  // Whether the terminal has yet to take bytes written before, as far as it
  // shows: a frame written now would only queue behind them.
  virtual bool OutputPending() const = 0;
  // Sleeps until the terminal has taken what is pending (no time at all if
  // nothing is), input arrives, an event happens or the timeout runs out.
  virtual void WaitForOutput(std::optional<std::chrono::milliseconds> timeout) = 0;
  virtual TerminalEvents TakeEvents() = 0;
  // The time the waits are measured in; the console reads no clock itself.
  virtual std::chrono::steady_clock::time_point Now() const = 0;
  // The bytes that set up the terminal's output modes and those that put
  // them back: used where the console cannot act itself (signals, suspend).
  virtual void SetModeSequences(std::string_view enter, std::string_view leave) = 0;
  // The bytes that show hidden blinking text again, written on those ways
  // out before the leave bytes; empty while none is hidden. False, and
  // none kept, where they are longer than the signal path can hold: the
  // text must not be hidden then.
  virtual bool SetRevealSequence(std::string_view bytes) = 0;
  // Gives back the saved input modes; safe to call more than once.
  virtual void RestoreModes() = 0;
};

}  // namespace colordemo
