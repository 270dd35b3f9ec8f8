// What the environment says about the terminal, read into the console's flags.
#include "console/terminal/terminal_identity.h"

#include <gtest/gtest.h>

#include <optional>

namespace colordemo {
namespace {

// Feeds sets of environment variables to IdentifyTerminal and compares the facts it derives from
// them. The first test reduces a TerminalInfo to six booleans through FlagsOf, so a table row
// states the expected result as one value; the tests after it read takesOsc, extendedCsi and
// setsDefaultForeground directly. The last test passes in facts that are already filled and
// separates those that are kept from those derived anew. The order of the six members matters,
// because FlagsOf and the table rows fill them by position.
struct Flags {
  bool linuxConsole, answersOnceAllRead, backColourErase, directColour, colours256, insideTmux;
  // EXPECT_EQ needs this to compare two Flags. Being defaulted, it takes in a member added later
  // without a change here.
  bool operator==(const Flags&) const = default;
};

// The list must follow the member order of Flags: two booleans swapped here would still compile
// and would only shift the meaning of the table's columns.
Flags FlagsOf(const TerminalInfo& info) {
  return {info.linuxConsole, info.answersOnceAllRead, info.backColourErase,
          info.directColour, info.colours256,         info.insideTmux};
}

TEST(TerminalIdentity, TheEnvironmentDecidesTheFlagsTheTerminalDoesNotReport) {
  // The short names let the rows read as a grid: {o, X, X, o, o, o} means answersOnceAllRead and
  // backColourErase set and the other four clear.
  constexpr bool o = false, X = true;
  constexpr const char* tmux = "/tmp/tmux-0/default,1,0";
  constexpr const char* sty = "1.pts-0.host";
  const struct {
    const char* what;
    // A variable that a row does not name stays unset. Unset and empty differ: the row with an
    // empty TMUX expects insideTmux, the row with nothing set does not.
    TerminalEnvironment environment;
    // Linux console, answers once all read, erases in the current
    // background, 24-bit colour, 256 colours, inside tmux.
    Flags flags;
  } cases[] = {
      {"nothing set", {}, {o, o, X, o, o, o}},
      {"linux", {.term = "linux"}, {X, o, X, o, o, o}},
      {"linux-16color is no Linux console", {.term = "linux-16color"}, {o, o, X, o, o, o}},
      {"alacritty by TERM", {.term = "alacritty"}, {o, X, X, o, o, o}},
      {"alacritty-direct", {.term = "alacritty-direct"}, {o, X, X, o, o, o}},
      {"alacritty by its window, any TERM",
       {.term = "xterm-256color", .alacrittyWindowId = ""},
       {o, X, X, o, o, o}},
      {"alacritty under tmux: tmux answers",
       {.term = "alacritty", .tmux = tmux, .alacrittyWindowId = "1"},
       {o, o, X, o, o, X}},
      {"alacritty under GNU screen: screen answers",
       {.term = "alacritty", .sty = sty, .alacrittyWindowId = "1"},
       {o, o, X, o, X, o}},
      {"COLORTERM=truecolor", {.term = "xterm", .colorterm = "truecolor"}, {o, o, X, X, o, o}},
      {"COLORTERM=24bit", {.colorterm = "24bit"}, {o, o, X, X, o, o}},
      {"COLORTERM=yes", {.colorterm = "yes"}, {o, o, X, o, o, o}},
      {"COLORTERM passed on into GNU screen",
       {.term = "screen", .sty = sty, .colorterm = "truecolor"},
       {o, o, o, o, X, o}},
      {"GNU screen", {.term = "screen.xterm-256color", .sty = sty}, {o, o, o, o, X, o}},
      {"tmux with TERM=screen-256color",
       {.term = "screen-256color", .tmux = tmux},
       {o, o, X, o, o, X}},
      {"tmux started inside GNU screen",
       {.term = "screen", .tmux = tmux, .sty = sty},
       {o, o, X, o, X, X}},
      {"another terminal started inside GNU screen",
       {.term = "xterm-256color", .sty = sty},
       {o, o, X, o, X, o}},
      {"TERM=screen outside GNU screen", {.term = "screen"}, {o, o, X, o, o, o}},
      {"GNU screen with TERM unset", {.sty = sty}, {o, o, X, o, X, o}},
      {"an empty TMUX is tmux", {.tmux = ""}, {o, o, X, o, o, X}},
      {"Emacs's term", {.term = "eterm-color"}, {o, o, o, o, o, o}},
      {"dvtm", {.term = "dvtm-256color"}, {o, o, o, o, o, o}},
  };
  for (const auto& c : cases) {
    // The facts passed in are default ones, so differences between the rows come from the
    // environment alone.
    EXPECT_EQ(FlagsOf(IdentifyTerminal(c.environment, {})), c.flags) << c.what;
  }
}

TEST(TerminalIdentity, EmacsTermTakesNoOscNorTheLaterCsiForms) {
  const struct {
    const char* term;
    bool emacs;
  } cases[] = {{"eterm-color", true},
               {"eterm", true},
               {"xterm-256color", false},
               {"linux", false},
               {"", false}};
  for (const auto& c : cases) {
    const TerminalInfo info = IdentifyTerminal({.term = c.term}, {});
    // Both flags fall together for the two eterm names, while an empty TERM counts as an ordinary
    // terminal.
    EXPECT_EQ(info.takesOsc, !c.emacs) << c.term;
    EXPECT_EQ(info.extendedCsi, !c.emacs) << c.term;
  }
}

TEST(TerminalIdentity, VimsTerminalGetsNoDefaultForegroundSet) {
  const struct {
    const char* what;
    TerminalEnvironment environment;
    // Decided by the presence of VIM_TERMINAL and not by its value: "900" and "" both clear it.
    bool setsDefaultForeground;
  } cases[] = {
      {"xterm", {.term = "xterm-256color"}, true},
      {"vim's terminal", {.term = "xterm-256color", .vimTerminal = "900"}, false},
      {"VIM_TERMINAL set but empty", {.vimTerminal = ""}, false},
      // vim run in tmux passes TMUX on, yet vim is the terminal that answers.
      {"vim's terminal in tmux",
       {.term = "xterm-256color", .tmux = "/tmp/tmux-0/default,1,0", .vimTerminal = "900"},
       false},
      {"tmux alone", {.term = "screen-256color", .tmux = "/tmp/tmux-0/default,1,0"}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IdentifyTerminal(c.environment, {}).setsDefaultForeground, c.setsDefaultForeground)
        << c.what;
  }
}

TEST(TerminalIdentity, TheTerminalsOwnFactsPassThrough) {
  TerminalInfo facts;
  facts.inputIsTerminal = true;
  facts.outputIsTerminal = false;
  facts.utf8 = false;
  facts.rows = 50;
  facts.columns = 132;
  // The flags the environment decides are set from it, whatever came in.
  facts.linuxConsole = true;
  // Contradicts the environment below, which has no TMUX, so a value carried over by mistake would
  // show in the last comparison.
  facts.insideTmux = true;
  const TerminalInfo info = IdentifyTerminal({.term = "xterm"}, facts);
  EXPECT_TRUE(info.inputIsTerminal);
  EXPECT_FALSE(info.outputIsTerminal);
  EXPECT_FALSE(info.utf8);
  EXPECT_EQ(info.rows, 50);
  EXPECT_EQ(info.columns, 132);
  EXPECT_EQ(FlagsOf(info), (Flags{false, false, true, false, false, false}));
}

}  // namespace
}  // namespace colordemo
