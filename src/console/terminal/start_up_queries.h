// What the console asks the terminal once, before it takes it over.
#pragma once

#include <string>

namespace colordemo {

// The cursor's place, the kitty keyboard protocol, the cursor's shape and
// colour and the user's palette (not on the Linux console, which would show
// the strings), synchronized output; the attributes request last, so that
// one round trip answers everything.
std::string StartUpQueries(bool linuxConsole);

}  // namespace colordemo
