#include "console/terminal/capabilities.h"

#include "console/sequences/colours.h"

namespace colordemo {

namespace {

// Only a value that names a colour is one to give back: a terminal that
// echoes the query ("?") would have the give-back ask again, and its answer
// would land in the shell's input. Anything else counts as not reported.
bool IsColour(std::string_view value) {
  return ParseColourValue(value) && SendableColour(value);
}

// The report's place among the colours: a palette entry, the default
// foreground or the cursor's colour; none for a colour not asked.
std::optional<std::string>* Slot(ReportedColours& colours, const Reply& reply) {
  auto [code, entry] = reply.numbers;
  if (code == 4 && entry >= 0 && entry < 16)
    return &colours.palette[static_cast<std::size_t>(entry)];
  if (code == 10) return &colours.foreground;
  if (code == 12) return &colours.cursor;
  return nullptr;
}

void Report(std::optional<std::string>& slot, const Reply& reply) {
  slot = IsColour(reply.text) ? reply.text : std::string();
}

// A palette report answers the queries for the user's colours until the
// attributes replies ahead of the read-back's queries are in, and the
// read-back's from then on; the cursor's and foreground colours are asked
// once. The first of each is taken: a repeat answers nothing new.
void TakeColour(Capabilities& capabilities, const Reply& reply) {
  bool readBack =
      reply.numbers[0] == 4 && capabilities.attributesReplies >= capabilities.readBackAfter;
  std::optional<std::string>* slot =
      Slot(readBack ? capabilities.readBack : capabilities.found, reply);
  if (slot != nullptr && !*slot) Report(*slot, reply);
}

// A palette report without its entry number answers the query whose
// attributes reply comes next: the user's entries first, then the
// read-back's. Where the queries are not paired, it cannot be told.
void TakeUnnumbered(Capabilities& capabilities, const Reply& reply) {
  constexpr int kEntries = 16;
  int query = capabilities.attributesReplies;
  if (!capabilities.paletteQueriesPaired || capabilities.pairingLost) return;
  if (query < kEntries) {
    Report(capabilities.found.palette[static_cast<std::size_t>(query)], reply);
  } else if (query >= capabilities.readBackAfter && query - capabilities.readBackAfter < kEntries) {
    Report(
        capabilities.readBack.palette[static_cast<std::size_t>(query - capabilities.readBackAfter)],
        reply);
  }
}

// One attributes reply more than was asked (an earlier program's, or one
// sent twice) may have come anywhere: every pairing since the start is in
// doubt, and the entries are taken as not reported.
void TakeAttributes(Capabilities& capabilities, const Reply&) {
  ++capabilities.attributesReplies;
  capabilities.answered = capabilities.attributesReplies >= capabilities.attributesAsked;
  if (capabilities.paletteQueriesPaired &&
      capabilities.attributesReplies > capabilities.attributesAsked) {
    capabilities.pairingLost = true;
    capabilities.found.palette = {};
    capabilities.readBack.palette = {};
  }
}

void TakeAnyColour(Capabilities& capabilities, const Reply& reply) {
  if (capabilities.answersEnded) return;
  if (reply.numbers == std::array{4, -1}) {
    TakeUnnumbered(capabilities, reply);
  } else {
    TakeColour(capabilities, reply);
  }
}

// What each kind of reply sets.
struct Taking {
  ReplyKind kind;
  void (*take)(Capabilities&, const Reply&);
};
constexpr Taking kTakings[] = {
    // Counted from 1; a 0 shows a terminal that counts from 0 (dvtm).
    {ReplyKind::kCursorPosition,
     [](Capabilities& c, const Reply& r) {
       int fromZero = r.numbers[0] == 0 || r.numbers[1] == 0 ? 1 : 0;
       c.cursor = {r.numbers[0] + fromZero, r.numbers[1] + fromZero};
     }},
    // Every terminal sends it last: after the last one asked, nothing more
    // is worth waiting for.
    {ReplyKind::kDeviceAttributes, TakeAttributes},
    {ReplyKind::kKittyKeyboard, [](Capabilities& c, const Reply&) { c.kittyKeyboard = true; }},
    // Mode 2026 set (1) or reset (2): either way the terminal knows it.
    {ReplyKind::kModeReport,
     [](Capabilities& c, const Reply& r) {
       if (r.numbers[0] == 2026) c.synchronizedOutput = r.numbers[1] == 1 || r.numbers[1] == 2;
     }},
    {ReplyKind::kStatusString,
     [](Capabilities& c, const Reply& r) {
       if (!r.text.empty()) c.cursorShape = r.text;
     }},
    {ReplyKind::kTerminalName, [](Capabilities& c, const Reply& r) { c.terminalName = r.text; }},
    {ReplyKind::kSecondaryAttributes,
     [](Capabilities& c, const Reply&) { c.secondaryAttributes = true; }},
    {ReplyKind::kColour, TakeAnyColour},
};

}  // namespace

void TakeReply(Capabilities& capabilities, const Reply& reply) {
  for (const Taking& taking : kTakings) {
    if (taking.kind == reply.kind) taking.take(capabilities, reply);
  }
}

}  // namespace colordemo
