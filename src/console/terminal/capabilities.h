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
  // The attributes requests sent ahead of the read-back's colour queries:
  // a colour report after that many attributes replies answers the
  // read-back, one before them the queries for the user's colours.
  int readBackAfter = kNoReadBack;
  static constexpr int kNoReadBack = 1 << 30;
  // The answers are over (the last attributes reply came, or their time
  // ran out): a colour report from then on is someone else's (pasted, or
  // another program's late answer), and is taken as nobody's.
  bool answersEnded = false;
  // More attributes replies came than were asked: which query an
  // unnumbered report answers can no longer be told.
  bool pairingLost = false;
  std::optional<std::pair<int, int>> cursor;  // row, column
  bool kittyKeyboard = false;
  bool synchronizedOutput = false;
  std::optional<std::string> cursorShape;   // the DECSCUSR number as reported
  std::optional<std::string> terminalName;  // the XTVERSION answer, e.g. "kitty(0.26.5)"
  bool secondaryAttributes = false;         // a DA2 answer came
  // The first report of each colour to the queries asked before ours were
  // set: the user's, but for a palette entry that is exactly ours
  // (TerminalPalette). A repeat of it (a terminal that says everything
  // twice) is no read-back.
  ReportedColours found;
  ReportedColours readBack;  // the first to the read-back's queries: what took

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
