// What the terminal says it can do, asked once at start-up: the queries and
// a pure reading of the replies.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "console/keys.h"

namespace colordemo {

struct Capabilities {
  // The attributes reply came: every terminal sends it last, so nothing
  // more is worth waiting for.
  bool answered = false;
  std::optional<std::pair<int, int>> cursor;  // row, column
  bool kittyKeyboard = false;
  bool synchronizedOutput = false;
  std::optional<std::string> cursorShape;  // the DECSCUSR number as reported

  bool operator==(const Capabilities&) const = default;
};

// The cursor's place, the kitty keyboard protocol, the cursor's shape (not
// on the Linux console, which would show the string), synchronized output;
// the attributes request last.
std::string StartUpQueries(bool linuxConsole);

// Takes one decoded reply (a cursor report or a reply) into `capabilities`.
void TakeReply(Capabilities& capabilities, const Keystroke& reply);

}  // namespace colordemo
