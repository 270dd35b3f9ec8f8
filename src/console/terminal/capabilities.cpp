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

// The first report of a colour answers the query made before ours were
// set; the second the read-back, made after.
void TakeColour(Capabilities& capabilities, const Reply& reply) {
  std::optional<std::string>* found = Slot(capabilities.found, reply);
  if (found == nullptr) return;
  std::optional<std::string>* target = *found ? Slot(capabilities.readBack, reply) : found;
  *target = IsColour(reply.text) ? reply.text : std::string();
}

// A palette report without its entry number answers the query whose
// attributes reply comes next: the user's entries first, then the
// read-back's. Where the queries are not paired, it cannot be told.
void TakeUnnumbered(Capabilities& capabilities, const Reply& reply) {
  constexpr int kEntries = 16;
  int query = capabilities.attributesReplies;
  if (!capabilities.paletteQueriesPaired || query >= 2 * kEntries) return;
  ReportedColours& colours = query < kEntries ? capabilities.found : capabilities.readBack;
  colours.palette[static_cast<std::size_t>(query % kEntries)] =
      IsColour(reply.text) ? reply.text : std::string();
}

void TakeAnyColour(Capabilities& capabilities, const Reply& reply) {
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
    {ReplyKind::kDeviceAttributes,
     [](Capabilities& c, const Reply&) {
       c.answered = ++c.attributesReplies >= c.attributesAsked;
     }},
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
