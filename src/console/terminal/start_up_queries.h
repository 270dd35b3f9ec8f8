// What the console asks the terminal once, in the write that starts it.
#pragma once

#include <string>
#include <string_view>

namespace colordemo {

// The cursor's place, the kitty keyboard protocol, the cursor's shape and
// colour and the user's palette (not on the Linux console, which would show
// the strings), synchronized output, then `colourCheck` (our colours and
// the read-back), and the attributes request last: every terminal answers
// it, after everything before it, so its answer ends the answers.
// `pairedPalette`: each palette query followed by an attributes request
// (inside tmux, which answers them without the entry number).
// `osc`: the colours are asked (not where an OSC would show or swallow text).
std::string StartUpQueries(bool linuxConsole, std::string_view colourCheck = {},
                           bool pairedPalette = false, bool osc = true);

// How many attributes requests `queries` makes: the replies to wait for.
int AttributesRequests(std::string_view queries);

}  // namespace colordemo
