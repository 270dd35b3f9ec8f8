// Which terminal this is, as far as the environment tells: the facts the
// console draws by that the terminal does not report itself. Pure, so every
// rule is tested by a table; the platform reads the variables and the
// locale and calls it.
#pragma once

#include <optional>
#include <string_view>

#include "console/terminal/terminal.h"

namespace colordemo {

// The environment variables that say something about the terminal, each
// absent where it is not set (set but empty counts as set).
struct TerminalEnvironment {
  std::optional<std::string_view> term{};
  std::optional<std::string_view> tmux{};  // tmux's socket
  std::optional<std::string_view> sty{};   // GNU screen's session
  std::optional<std::string_view> colorterm{};
  std::optional<std::string_view> alacrittyWindowId{};
  std::optional<std::string_view> vimTerminal{};  // VIM_TERMINAL: inside vim's :terminal
};

// Whether the terminal erases in the current background, by its TERM and
// whether STY (GNU screen's session) and TMUX are set: GNU screen does not;
// tmux, which may use TERM=screen* as well, does; nor do Emacs's term
// (TERM=eterm*) and dvtm.
bool ErasesInCurrentBackground(std::string_view term, bool screenSession, bool tmuxSession);

// `facts` with the flags the environment decides filled in: the Linux
// console, the terminals that answer only once all is read, the erase
// colour, OSC and the later CSI forms (Emacs's term takes neither), the
// default foreground (not in vim's terminal), 24-bit and 256-colour
// drawing, tmux. The rest of `facts` (what the descriptors are, the size,
// UTF-8) passes through unchanged.
TerminalInfo IdentifyTerminal(const TerminalEnvironment& environment, TerminalInfo facts);

}  // namespace colordemo
