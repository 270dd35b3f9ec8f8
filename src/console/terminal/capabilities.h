// What the terminal says it can do, asked once at start-up and answered
// whenever the answers come: a pure reading of the replies.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/input/reply.h"

namespace colordemo {

// Colour values as the terminal reported them, to be sent back as
// they came. An empty one was reported in a form that cannot be.
struct ReportedColours {
  std::array<std::optional<std::string>, 16> palette;  // by ANSI colour number
  std::optional<std::string> cursor, foreground;

  bool operator==(const ReportedColours&) const = default;
};

struct Capabilities {
  // The start-up write's attributes requests, each answered in turn. Inside
  // tmux each palette query has its own (`paletteQueriesPaired`), the
  // user's sixteen then the read-back's, so that an answer without its
  // entry number belongs to the query whose attributes reply comes next.
  int attributesAsked = 1;
  bool paletteQueriesPaired = false;
  int attributesReplies = 0;
  // The last attributes reply came: every terminal sends it last, so
  // nothing more is worth waiting for.
  bool answered = false;
  std::optional<std::pair<int, int>> cursor;  // row, column
  bool kittyKeyboard = false;
  bool synchronizedOutput = false;
  std::optional<std::string> cursorShape;   // the DECSCUSR number as reported
  std::optional<std::string> terminalName;  // the XTVERSION answer, e.g. "kitty(0.26.5)"
  bool secondaryAttributes = false;         // a DA2 answer came
  // The first report of each colour, asked before ours were set: the
  // user's, but for a palette entry that is exactly ours (TerminalPalette).
  ReportedColours found;
  ReportedColours readBack;  // the second, asked once ours were set: what took

  bool operator==(const Capabilities&) const = default;
};

// Whether the answers show a terminal emulator: the Linux console answers
// neither XTVERSION nor DA2.
inline bool AnsweredAsEmulator(const Capabilities& capabilities) {
  return capabilities.terminalName.has_value() || capabilities.secondaryAttributes;
}

// Takes one decoded reply into `capabilities`; one it has no use for
// changes nothing.
void TakeReply(Capabilities& capabilities, const Reply& reply);

}  // namespace colordemo
