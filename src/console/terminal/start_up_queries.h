// What the console asks the terminal once, in the write that starts it.
#pragma once

#include <string>
#include <string_view>

#include "console/terminal/terminal.h"

namespace colordemo {

// The cursor's place, the kitty keyboard protocol, the cursor's shape and
// colour and the user's palette (not on the Linux console, which would show
// the strings), synchronized output, then `colourCheck` (our colours and
// the read-back) behind an attributes request of its own, whose answer
// parts the reports of the user's colours from the read-back's, and the
// attributes request last: every terminal answers it, after everything
// before it, so its answer ends the answers. `pairedPalette`: each palette
// query followed by an attributes request (inside tmux, which answers them
// without the entry number).
// The colours are not asked where an OSC would swallow text (Emacs's term).
// Where TERM names the Linux console but it is no virtual console here, the
// terminal's name and DA2 are asked too: the console ignores both (older
// kernels print part of them), an emulator answers.
std::string StartUpQueries(const TerminalInfo& info, std::string_view colourCheck = {},
                           bool pairedPalette = false);

// How many attributes requests `queries` makes: the replies to wait for.
int AttributesRequests(std::string_view queries);
// How many of them `queries`, made with `colourCheck` (not empty), sends
// ahead of the read-back's colour queries.
int ReadBackAfter(std::string_view queries, std::string_view colourCheck);

}  // namespace colordemo
