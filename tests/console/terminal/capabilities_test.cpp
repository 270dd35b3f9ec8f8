// The start-up replies of real terminals, read into what the console uses.
#include "console/terminal/capabilities.h"

#include <gtest/gtest.h>

#include <ostream>

#include "console/input/keys.h"
#include "console/sequences/colours.h"
#include "console/terminal/palette.h"
#include "console/terminal/start_up_queries.h"
#include "console/terminal/terminal.h"
#include "support/emulator.h"

namespace colordemo {

// Readable in a failure message.
void PrintTo(const Capabilities& c, std::ostream* out) {
  *out << "{answered " << c.answered << ", cursor ";
  if (c.cursor) {
    *out << c.cursor->first << ";" << c.cursor->second;
  } else {
    *out << "none";
  }
  *out << ", kitty " << c.kittyKeyboard << ", synchronized " << c.synchronizedOutput << ", shape "
       << c.cursorShape.value_or("none") << ", name " << c.terminalName.value_or("none") << "}";
}

namespace {

Capabilities Read(std::string_view replies, Capabilities capabilities = {}) {
  DecodeOptions options;
  options.expectCursorReport = true;
  options.awaitingReplies = true;
  for (const Keystroke& k : DecodeAll(replies, options)) {
    EXPECT_TRUE(k.event == KeyEvent::kReply) << testing::PrintToString(k.keyString);
    TakeReply(capabilities, k.reply);
  }
  return capabilities;
}

Capabilities Expect(std::pair<int, int> cursor, bool kitty, bool synchronized,
                    std::optional<std::string> shape,
                    std::optional<std::string> name = std::nullopt) {
  Capabilities c;
  c.attributesReplies = 1;
  c.answered = true;
  c.cursor = cursor;
  c.kittyKeyboard = kitty;
  c.synchronizedOutput = synchronized;
  c.cursorShape = std::move(shape);
  c.terminalName = std::move(name);
  return c;
}

struct TerminalCase {
  const char* terminal;
  std::string replies;  // to StartUpQueries, in the order they come
  Capabilities want;
};

TEST(Capabilities, RepliesOfRealTerminals) {
  const TerminalCase cases[] = {
      {"xterm 379",
       "\x1b[24;1R\x1bP1$r2 q\x1b\\\x1bP>|XTerm(379)\x1b\\\x1b[?2026;0$y"
       "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
       Expect({24, 1}, false, false, "2", "XTerm(379)")},
      {"kitty 0.26",
       "\x1b[3;5R\x1b[?0u\x1bP1$r1 q\x1b\\\x1bP>|kitty(0.26.5)\x1b\\\x1b[?2026;2$y\x1b[?62;c",
       Expect({3, 5}, true, true, "1", "kitty(0.26.5)")},
      {"foot 1.13",
       "\x1b[10;1R\x1b[?0u\x1bP1$r6 q\x1b\\\x1bP>|foot(1.13.1)\x1b\\\x1b[?2026;2$y"
       "\x1b[?62;4;22c",
       Expect({10, 1}, true, true, "6", "foot(1.13.1)")},
      {"mlterm 3.9", "\x1b[5;1R\x1bP1$r2 q\x1b\\\x1b[?1;2;4;7c", Expect({5, 1}, false, false, "2")},
      {"alacritty 0.11", "\x1b[25;1R\x1b[?6c", Expect({25, 1}, false, false, std::nullopt)},
      {"tmux 3.3", "\x1b[7;1R\x1b[?1;2c", Expect({7, 1}, false, false, std::nullopt)},
      // Later tmux puts " q" ahead of the number as well, and sets the mode.
      {"tmux 3.7", "\x1b[7;1R\x1bP1$r q4 q\x1b\\\x1b[?2026;1$y\x1b[?1;2c",
       Expect({7, 1}, false, true, "4")},
      {"Linux console", "\x1b[25;1R\x1b[?6c", Expect({25, 1}, false, false, std::nullopt)},
      // It counts from 0, and answers no attributes request.
      {"dvtm 0.15", "\x1b[24;0R",
       [] {
         Capabilities c;
         c.cursor = {25, 1};
         return c;
       }()},
      {"a terminal that does not know DECRQSS", "\x1b[1;1R\x1bP0$r\x1b\\\x1b[?1;2c",
       Expect({1, 1}, false, false, std::nullopt)},
      {"mode 2026 permanently reset", "\x1b[1;1R\x1b[?2026;4$y\x1b[?1;2c",
       Expect({1, 1}, false, false, std::nullopt)},
      {"no answer", "", Capabilities{}},
  };
  for (const TerminalCase& c : cases) {
    EXPECT_EQ(Read(c.replies), c.want) << c.terminal;
  }
}

// TERM=linux on a virtual console of this machine: its palette is read.
TerminalInfo VirtualConsole() {
  TerminalInfo info;
  info.linuxConsole = true;
  info.consoleDefaultPalette.emplace();
  return info;
}

TerminalInfo EmacsTerm() {
  TerminalInfo info;
  info.takesOsc = false;
  return info;
}

TEST(Capabilities, RepliesOfALiveLibvterm) {
  test_support::Emulator emulator;
  emulator.Feed(StartUpQueries(TerminalInfo{}));
  EXPECT_EQ(Read(emulator.TakeReplies()), Expect({1, 1}, false, false, "1"));
}

TEST(Capabilities, ColourRepliesGiveTheUsersColoursFirstAndWhatTookSecond) {
  // xterm answers with 16-bit components in the terminator it was asked
  // with; kitty with ST. The attributes reply between parts the user's from
  // the read-back, and a report repeated ahead of it is no read-back.
  Capabilities asked;
  asked.attributesAsked = 2;
  asked.readBackAfter = 1;
  Capabilities c = Read(
      "\x1b]4;1;rgb:cdcd/0000/0000\a\x1b]4;12;rgb:5c5c/5c5c/ffff\x1b\\"
      "\x1b]4;1;rgb:cdcd/0000/0000\a\x1b]12;rgb:8080/0000/8080\a\x1b[?62c"
      "\x1b]4;1;rgb:aaaa/0000/0000\a\x1b]4;12;rgb:5c5c/5c5c/ffff\a\x1b]4;1;rgb:0/0/0\a"
      "\x1b]10;rgb:aaaa/aaaa/aaaa\a\x1b[?62c",
      asked);
  EXPECT_EQ(c.found.palette[1], "rgb:cdcd/0000/0000");
  EXPECT_EQ(c.found.palette[12], "rgb:5c5c/5c5c/ffff");
  EXPECT_EQ(c.found.palette[0], std::nullopt);
  EXPECT_EQ(c.found.cursor, "rgb:8080/0000/8080");
  EXPECT_EQ(c.readBack.palette[1], "rgb:aaaa/0000/0000");
  EXPECT_EQ(c.readBack.palette[12], "rgb:5c5c/5c5c/ffff");
  EXPECT_EQ(c.readBack.cursor, std::nullopt);
  EXPECT_EQ(c.found.foreground, "rgb:aaaa/aaaa/aaaa");  // a first report: the user's
  EXPECT_TRUE(c.answered);
}

// tmux answers only the entries set inside it, and without the entry
// number; each palette query is followed by an attributes request, which
// it answers in order.
TEST(Capabilities, AnUnnumberedColourAnswersTheQueryWhoseAttributesReplyComesNext) {
  TerminalModes modes;
  const std::string check =
      TerminalPalette(false, PaletteSetting::kWithQueries).SetWithReadBack(modes, true);
  const std::string queries = StartUpQueries(TerminalInfo{}, check, true);
  EXPECT_EQ(AttributesRequests(queries), 34);
  EXPECT_NE(queries.find("\x1b]4;0;?\a\x1b[c\x1b]4;1;?\a\x1b[c"), std::string::npos);
  Capabilities c;
  c.paletteQueriesPaired = true;
  c.attributesAsked = AttributesRequests(queries);
  c.readBackAfter = ReadBackAfter(queries, check);
  EXPECT_EQ(c.readBackAfter, 17);
  const std::string da1 = "\x1b[?1;2c";
  std::string replies = "\x1b[7;1R" + da1 + "\x1b]4;rgb:1212/3434/5656\a" + da1;
  for (int n = 2; n < 16; ++n) replies += da1;
  replies += da1;  // ahead of our colours
  // The read-back: every entry is set inside tmux by now.
  for (int n = 0; n < 16; ++n) replies += "\x1b]4;rgb:" + std::to_string(n) + "/0/0\a" + da1;
  DecodeOptions options;
  options.expectCursorReport = true;
  options.awaitingReplies = true;
  for (const Keystroke& k : DecodeAll(replies, options)) TakeReply(c, k.reply);
  EXPECT_FALSE(c.answered);  // the last attributes reply is still to come
  EXPECT_EQ(c.found.palette[0], std::nullopt);
  EXPECT_EQ(c.found.palette[1], "rgb:1212/3434/5656");
  EXPECT_EQ(c.found.palette[2], std::nullopt);
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(c.readBack.palette[static_cast<std::size_t>(n)], "rgb:" + std::to_string(n) + "/0/0");
  }
  for (const Keystroke& k : DecodeAll(da1, options)) TakeReply(c, k.reply);
  EXPECT_TRUE(c.answered);
  // Where the queries are not paired, such an answer cannot be placed.
  Capabilities unpaired = Read("\x1b]4;rgb:1212/3434/5656\a\x1b[?1;2c");
  EXPECT_EQ(unpaired.found, ReportedColours{});
  EXPECT_TRUE(unpaired.answered);
}

// tmux's answers to `queries` in their order: each palette query answered
// without its entry number ("rgb:n/0/0"), each attributes request with
// `extra` more replies after the `after`th.
std::string TmuxAnswers(std::string_view queries, int after, int extra) {
  constexpr std::string_view kPalette = "\x1b]4;", kAttributes = "\x1b[c";
  std::string replies;
  int attributes = 0;
  for (std::size_t at = 0; at < queries.size(); ++at) {
    std::string_view rest = queries.substr(at);
    if (rest.starts_with(kAttributes)) {
      replies += "\x1b[?1;2c";
      if (++attributes == after) {
        for (int n = 0; n < extra; ++n) replies += "\x1b[?1;2c";
      }
    } else if (rest.starts_with(kPalette) && rest.find(";?") < rest.find('\a')) {
      int entry = std::stoi(std::string(rest.substr(kPalette.size())));
      replies += "\x1b]4;rgb:" + std::to_string(entry) + "/0/0\a";
    }
  }
  return replies;
}

// One attributes reply more than was asked (a stale one, or one sent twice)
// shifts every pair after it: no unnumbered report is then trusted.
TEST(Capabilities, MoreAttributesRepliesThanAskedLeaveNoPairedColour) {
  TerminalModes modes;
  const std::string check =
      TerminalPalette(false, PaletteSetting::kWithQueries).SetWithReadBack(modes, true);
  const std::string queries = StartUpQueries(TerminalInfo{}, check, true);
  for (int extra : {0, 1}) {
    Capabilities c;
    c.paletteQueriesPaired = true;
    c.attributesAsked = AttributesRequests(queries);
    c.readBackAfter = ReadBackAfter(queries, check);
    DecodeOptions options;
    options.awaitingReplies = true;
    for (const Keystroke& k : DecodeAll(TmuxAnswers(queries, 4, extra), options))
      TakeReply(c, k.reply);
    EXPECT_TRUE(c.answered) << extra;
    for (int n = 0; n < 16; ++n) {
      auto slot = static_cast<std::size_t>(n);
      std::optional<std::string> want;
      if (extra == 0) want = "rgb:" + std::to_string(n) + "/0/0";
      EXPECT_EQ(c.found.palette[slot], want) << extra << " " << n;
      EXPECT_EQ(c.readBack.palette[slot], want) << extra << " " << n;
    }
  }
}

TEST(Capabilities, ColourRepliesThatCannotBeTakenOrSentBack) {
  const struct {
    const char* reply;
    bool reported;  // as a colour of palette entry 2, even one not to send back
  } cases[] = {
      {"\x1b]4;2;rgb:0000/cdcd/0000\a", true},
      {"\x1b]4;2;rgb:00;1;rgb:00/00/00\a", true},  // would set two entries
      {"\x1b]4;2;\x1b\\", true},
      {"\x1b]4;2;?\a", true},  // the query echoed: no colour
      {"\x1b]4;2;green\a", true},
      {"\x1b]4;2;rgb:00/cd\a", true},
      {"\x1b]4;16;rgb:0000/cdcd/0000\a", false},
      {"\x1b]4;-2;rgb:0000/cdcd/0000\a", false},
      {"\x1b]4;2x;rgb:0000/cdcd/0000\a", false},
      {"\x1b]4;2\a", false},
      {"\x1b]104;2\a", false},
  };
  for (const auto& c : cases) {
    Capabilities capabilities = Read(c.reply);
    const auto& entry = capabilities.found.palette[2];
    EXPECT_EQ(entry.has_value(), c.reported) << testing::PrintToString(c.reply);
    if (entry && std::string_view(c.reply) != "\x1b]4;2;rgb:0000/cdcd/0000\a") {
      EXPECT_EQ(*entry, "") << testing::PrintToString(c.reply);
    }
  }
}

TEST(Capabilities, ColourValuesAsTerminalsWriteThem) {
  const struct {
    const char* value;
    std::optional<Rgb> rgb;
  } cases[] = {
      {"rgb:aa/00/ff", Rgb{0xaa, 0x00, 0xff}},
      {"rgb:aaaa/0000/ffff", Rgb{0xaa, 0x00, 0xff}},
      {"rgb:a/0/f", Rgb{0xaa, 0x00, 0xff}},
      {"rgb:AAA/000/FFF", Rgb{0xaa, 0x00, 0xff}},
      {"rgb:5c5c/5c5c/ffff", Rgb{0x5c, 0x5c, 0xff}},
      {"#aa00ff", Rgb{0xaa, 0x00, 0xff}},
      {"#a0f", Rgb{0xa0, 0x00, 0xf0}},  // the digits are the high bits here
      {"#aaa000fff", Rgb{0xaa, 0x00, 0xff}},
      {"rgb:aa/00", std::nullopt},
      {"rgb:aa/00/", std::nullopt},
      {"rgb:aaaaa/00/00", std::nullopt},
      {"rgb:gg/00/00", std::nullopt},
      {"#aa00f", std::nullopt},
      {"red", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseColourValue(c.value), c.rgb) << c.value;
  EXPECT_EQ(RgbValue(Rgb{0xaa, 0x05, 0xff}), "rgb:aa/05/ff");
}

TEST(Capabilities, TheColoursAreAskedThenSetThenAskedAgainInOneWrite) {
  TerminalModes modes;
  const std::string queries = StartUpQueries(
      TerminalInfo{}, TerminalPalette(false, PaletteSetting::kWithQueries).SetWithReadBack(modes));
  const std::size_t set = queries.find("\x1b]4;0;rgb:00/00/00\a");
  ASSERT_NE(set, std::string::npos);
  EXPECT_NE(queries.find("\x1b]4;15;rgb:ff/ff/ff\a", set), std::string::npos);
  for (int n = 0; n < 16; ++n) {
    // One entry per query: some terminals answer only the first of several.
    std::string query = "\x1b]4;" + std::to_string(n) + ";?\a";
    EXPECT_LT(queries.find(query), set) << n;
    EXPECT_NE(queries.find(query, set), std::string::npos) << n;
  }
  // The cursor's colour and the default foreground are asked once: they
  // are not set there.
  for (const char* query : {"\x1b]12;?\a", "\x1b]10;?\a"}) {
    EXPECT_LT(queries.find(query), set);
    EXPECT_EQ(queries.find(query, set), std::string::npos);
  }
  EXPECT_TRUE(queries.ends_with("\x1b]4;15;?\a\x1b[c"));
  EXPECT_EQ(StartUpQueries(VirtualConsole()).find("\x1b]"), std::string::npos);
}

TEST(Capabilities, EmacsTermIsAskedNoColours) {
  const std::string queries = StartUpQueries(EmacsTerm());
  EXPECT_EQ(queries.find("\x1b]"), std::string::npos);
  EXPECT_NE(queries.find("\x1b[>0q"), std::string::npos);
  EXPECT_TRUE(queries.ends_with("\x1b[c"));
}

TEST(Capabilities, TheLinuxConsoleIsNotAskedForTheCursorShapeNorTheTerminalName) {
  // It has no DCS, and older kernels print the rest of a CSI with ">": the
  // requests would show as text.
  EXPECT_EQ(StartUpQueries(VirtualConsole()).find("\x1bP"), std::string::npos);
  EXPECT_EQ(StartUpQueries(VirtualConsole()).find("\x1b[>"), std::string::npos);
  EXPECT_NE(StartUpQueries(TerminalInfo{}).find("\x1bP$q q\x1b\\"), std::string::npos);
  // Asked once, before the attributes request that ends the wait.
  const std::string queries = StartUpQueries(TerminalInfo{});
  std::size_t name = queries.find("\x1b[>0q");
  ASSERT_NE(name, std::string::npos);
  EXPECT_EQ(queries.find("\x1b[>0q", name + 1), std::string::npos);
  EXPECT_LT(name, queries.rfind("\x1b[c"));
  // TERM=linux that is no virtual console here (an emulator, or the console
  // over ssh): its name and DA2, which the console ignores, tell which.
  TerminalInfo named;
  named.linuxConsole = true;
  const std::string asked = StartUpQueries(named);
  EXPECT_NE(asked.find("\x1b[>0q\x1b[>c"), std::string::npos);
  EXPECT_EQ(asked.find("\x1bP"), std::string::npos);
  EXPECT_EQ(asked.find("\x1b]"), std::string::npos);
  EXPECT_FALSE(AnsweredAsEmulator(Read("\x1b[?6c")));
  EXPECT_TRUE(AnsweredAsEmulator(Read("\x1b[>1;10;0c\x1b[?62c")));
  EXPECT_TRUE(AnsweredAsEmulator(Read("\x1bP>|libvterm(0.3)\x1b\\\x1b[?1;2c")));
  // Every terminal answers the attributes request: it comes last.
  EXPECT_TRUE(StartUpQueries(VirtualConsole()).ends_with("\x1b[c"));
  EXPECT_TRUE(StartUpQueries(TerminalInfo{}).ends_with("\x1b[c"));
}

}  // namespace
}  // namespace colordemo
