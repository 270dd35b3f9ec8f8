#include "console/terminal/terminal_identity.h"

namespace colordemo {
namespace {

// alacritty works out its colour answers once it has read a whole write.
// Inside tmux or GNU screen the terminal that answers is the multiplexer.
bool AnswersOnceAllRead(const TerminalEnvironment& environment) {
  if (environment.tmux || environment.sty) return false;
  return environment.alacrittyWindowId || environment.term.value_or("").starts_with("alacritty");
}

// GNU screen passes COLORTERM on from the terminal it runs in, but draws
// 24-bit colour unreliably itself; its 256-colour indexes work.
bool DirectColour(const TerminalEnvironment& environment) {
  if (environment.sty) return false;
  const std::string_view colorterm = environment.colorterm.value_or("");
  return colorterm == "truecolor" || colorterm == "24bit";
}

// Emacs's term: an OSC there ends only where xterm's would not, and shows
// nothing up to there; erases are in its default colours; of the control
// sequences it takes the VT100's (its CHA lands a column right).
bool EmacsTerm(std::string_view term) {
  return term.starts_with("eterm");
}

}  // namespace

bool ErasesInCurrentBackground(std::string_view term, bool screenSession, bool tmuxSession) {
  // Emacs's term and dvtm erase in their default colours too.
  if (EmacsTerm(term) || term.starts_with("dvtm")) return false;
  return !(screenSession && !tmuxSession && term.starts_with("screen"));
}

TerminalInfo IdentifyTerminal(const TerminalEnvironment& environment, TerminalInfo facts) {
  const std::string_view term = environment.term.value_or("");
  facts.linuxConsole = term == "linux";
  facts.answersOnceAllRead = AnswersOnceAllRead(environment);
  facts.backColourErase =
      ErasesInCurrentBackground(term, environment.sty.has_value(), environment.tmux.has_value());
  facts.takesOsc = !EmacsTerm(term);
  // vim's terminal, wherever it runs (in tmux it passes TMUX on too).
  facts.setsDefaultForeground = !environment.vimTerminal.has_value();
  facts.extendedCsi = !EmacsTerm(term);
  facts.directColour = DirectColour(environment);
  // Of the terminals that set no palette, only GNU screen is known to have
  // them from the start; a TERM that names 256 colours is no proof where
  // nothing answers at all.
  facts.colours256 = environment.sty.has_value();
  facts.insideTmux = environment.tmux.has_value();
  return facts;
}

}  // namespace colordemo
