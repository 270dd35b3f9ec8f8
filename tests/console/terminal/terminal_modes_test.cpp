// The modes the console switches and the bytes that switch them back.
#include "console/terminal/terminal_modes.h"

#include <gtest/gtest.h>

#include "console/terminal/console_modes.h"
#include "console/terminal/cursor.h"
#include "console/terminal/palette.h"
#include "console/terminal/terminal_session.h"
#include "support/emulator.h"
#include "support/memory_terminal.h"

namespace colordemo {
namespace {

TEST(TerminalModes, LeaveReplaysInReverseWhateverOrderTheyWereSet) {
  TerminalModes modes;
  modes.Set(Mode::kSynchronizedOutput, "", "<sync>");
  modes.Set(Mode::kHiddenCursor, "[hide]", "<show>");
  modes.Set(Mode::kKeyboardFlags, "[push]", "<pop>", Resend::kNever);
  modes.Set(Mode::kCursorShape, "", "<shape>");
  EXPECT_EQ(modes.Enter(), "[hide][push]");
  EXPECT_EQ(modes.EnterAgain(), "[hide]");  // a second push would stack
  EXPECT_EQ(modes.Leave(), "<sync><pop><show><shape>");
  modes.Set(Mode::kKeyboardFlags, "", "");
  EXPECT_EQ(modes.Leave(), "<sync><show><shape>");
}

// The console's modes with the palette's pair, as the session has them.
TerminalModes ModesWithPalette(bool linuxConsole, const Capabilities& capabilities) {
  TerminalModes modes = ConsoleModes(linuxConsole, capabilities);
  TerminalPalette palette(linuxConsole, PaletteSetting::kWithQueries);
  palette.Register(modes);
  palette.Take(capabilities, modes);
  return modes;
}

TEST(TerminalModes, TheConsoleModesOnATerminalWithEverything) {
  Capabilities capabilities;
  capabilities.kittyKeyboard = capabilities.synchronizedOutput = true;
  capabilities.found.palette[0] = "rgb:1e1e/1e1e/1e1e";
  TerminalModes modes = ModesWithPalette(false, capabilities);
  std::string enter = modes.Enter();
  // The palette one entry per sequence, BEL-terminated.
  EXPECT_TRUE(enter.starts_with("\x1b[?25l\x1b]4;0;rgb:00/00/00\a\x1b]4;1;rgb:aa/00/00\a"));
  EXPECT_TRUE(enter.ends_with("\x1b]4;15;rgb:ff/ff/ff\a\x1b[1;24r\x1b[>27u"));
  EXPECT_EQ(modes.EnterAgain(), enter.substr(0, enter.size() - 6));
  EXPECT_EQ(modes.Enter({Mode::kPalette}), "\x1b[?25l\x1b[1;24r\x1b[>27u");
  std::string leave = "\x1b[?2026l\x1b[<u\x1b[r\x1b[0m\x1b]4;0;#1e1e1e1e1e1e\a";
  for (int n = 1; n < 16; ++n) leave += "\x1b]104;" + std::to_string(n) + "\a";
  EXPECT_EQ(modes.Leave(), leave + "\x1b[?25h");
}

TEST(TerminalModes, ThePaletteGoesBackAsReportedAndOnlyTheRestIsReset) {
  ReportedColours found;
  found.palette[3] = "rgb:c4/a0/00";
  found.palette[7] = "";  // reported in a form that cannot be sent back
  found.palette[15] = "#ffffff";
  std::string restore = PaletteRestore(found);
  EXPECT_NE(restore.find("\x1b]4;3;#c4c4a0a00000\a"), std::string::npos);
  EXPECT_NE(restore.find("\x1b]4;15;#ffffff\a"), std::string::npos);
  for (int n : {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
    EXPECT_NE(restore.find("\x1b]104;" + std::to_string(n) + "\a"), std::string::npos) << n;
  }
  for (int n : {3, 15}) {
    EXPECT_EQ(restore.find("\x1b]104;" + std::to_string(n) + "\a"), std::string::npos) << n;
  }
  // A bare reset would also reset the entries beyond the sixteen.
  EXPECT_EQ(restore.find("\x1b]104\a"), std::string::npos);
  EXPECT_EQ(restore.find("\x1b]104\x1b"), std::string::npos);
}

TEST(TerminalModes, TheCursorColourAndDefaultForegroundGoBackAsFoundOrAreReset) {
  ReportedColours found;
  EXPECT_EQ(CursorColourRestore(found), "\x1b]112;\a\x1b]110;\a");
  found.cursor = "rgb:0000/0000/0000";
  found.foreground = "rgb:c5c5/c8c8/c6c6";
  EXPECT_EQ(CursorColourRestore(found), "\x1b]12;#000000000000\a\x1b]10;#c5c5c8c8c6c6\a");
  found.cursor = "";  // reported in a form that cannot be sent back
  EXPECT_EQ(CursorColourRestore(found), "\x1b]112;\a\x1b]10;#c5c5c8c8c6c6\a");
}

// Konsole resets an entry set in the "rgb:" form and takes the "#" one: a
// reported value goes back as "#" with 16 bits a component, the same colour
// exactly, as "rgb:" scales its digits. A "#" value goes back as it came.
TEST(TerminalModes, ColoursGoBackInTheSixteenBitHashForm) {
  const struct {
    const char* reported;
    const char* given;
  } cases[] = {
      {"rgb:b2b2/1818/1818", "#b2b218181818"},
      {"rgb:B2B2/1818/1818", "#b2b218181818"},
      {"rgb:b2/18/18", "#b2b218181818"},
      {"rgb:a/0/f", "#aaaa0000ffff"},
      {"rgb:0ff/fff/000", "#0ff1ffff0000"},  // 0x0ff of 0xfff, rounded
      {"#b21818", "#b21818"},
      {"#b2b218181818", "#b2b218181818"},
  };
  for (const auto& c : cases) {
    ReportedColours found;
    found.palette[1] = found.cursor = c.reported;
    EXPECT_NE(PaletteRestore(found).find(std::string("\x1b]4;1;") + c.given + "\a"),
              std::string::npos)
        << c.reported;
    EXPECT_TRUE(CursorColourRestore(found).starts_with(std::string("\x1b]12;") + c.given + "\a"))
        << c.reported;
  }
}

// Whether every OSC in `bytes` has a parameter after its code. mlterm takes
// the BEL of one without into its text and drops what follows it.
::testing::AssertionResult EveryOscHasAParameter(const std::string& bytes) {
  for (std::size_t at = bytes.find("\x1b]"); at != std::string::npos;
       at = bytes.find("\x1b]", at + 2)) {
    std::size_t end = bytes.find_first_not_of("0123456789", at + 2);
    if (end == std::string::npos || bytes[end] != ';') {
      return ::testing::AssertionFailure()
             << "at " << at << " in " << ::testing::PrintToString(bytes);
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(TerminalModes, EveryColourGivenBackOrResetHasAParameter) {
  ReportedColours none, some, unsendable;
  some.palette[2] = some.cursor = "rgb:0000/0000/0000";
  unsendable.foreground = unsendable.palette[9] = "";
  for (const ReportedColours& found : {none, some, unsendable}) {
    Capabilities capabilities;
    capabilities.found = found;
    EXPECT_TRUE(EveryOscHasAParameter(ModesWithPalette(false, capabilities).Leave()));
    EXPECT_TRUE(EveryOscHasAParameter(PaletteRestore(found)));
    EXPECT_TRUE(EveryOscHasAParameter(CursorColourRestore(found)));
  }
}

TEST(TerminalModes, ThePromptGoesToTheStartOfItsRowScrollingBelowTheBottom) {
  const struct {
    int row, rows;
    const char* bytes;
  } cases[] = {
      {1, 25, "\x1b[H"},          {11, 25, "\x1b[10;1H\r\n"}, {25, 25, "\x1b[24;1H\r\n"},
      {26, 25, "\x1b[25;1H\r\n"},  // below the bottom row: one scroll
      {25, 24, "\x1b[24;1H\r\n"}, {26, 24, "\x1b[24;1H\r\n"}, {26, 40, "\x1b[25;1H\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PromptPlacement(c.row, c.rows), c.bytes) << c.row << " of " << c.rows;
  }
}

// Its default palette is the PC's, and a reset would throw away one the
// user set: it is neither set nor reset there.
TEST(TerminalModes, TheLinuxConsoleKeepsThePaletteItHas) {
  TerminalModes modes = ModesWithPalette(true, Capabilities{});
  EXPECT_EQ(modes.Enter(), "\x1b[?25l\x1b[1;24r");
  EXPECT_EQ(modes.Leave(), "\x1b[r\x1b[0m\x1b[?25h");
}

TEST(TerminalModes, TheCursorShapeGoesBackAsFound) {
  const std::optional<std::string> kKitty = "kitty(0.26.5)", kXterm = "XTerm(379)",
                                   kNone = std::nullopt;
  const struct {
    bool linuxConsole;
    std::optional<std::string> name, reported;
    const char* bytes;
  } cases[] = {
      {false, kXterm, "4", "\x1b[4 q"},
      {false, kXterm, "2", "\x1b[2 q"},
      {false, kXterm, "1", "\x1b[1 q"},
      {false, kKitty, "2", "\x1b[2 q"},
      // kitty reports its own shape, whatever it is set to, as 1, and a
      // blinking block set by a program as 0.
      {false, kKitty, "1", "\x1b[0 q"},
      {false, kKitty, "0", "\x1b[1 q"},
      {false, "kitty", "1", "\x1b[0 q"},
      // Elsewhere a 0 is the terminal's own shape (VTE's, whichever it is).
      {false, kNone, "0", "\x1b[0 q"},
      {false, "kittyish(1.0)", "0", "\x1b[0 q"},
      {false, kNone, "1", "\x1b[1 q"},
      {false, kKitty, kNone, "\x1b[0 q"},
      {false, kNone, kNone, "\x1b[0 q"},
      {true, kNone, "4", "\x1b[?0c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CursorShapeRestore(c.linuxConsole, c.name, c.reported), c.bytes)
        << c.linuxConsole << " " << c.name.value_or("no name") << " "
        << c.reported.value_or("none");
  }
}

// Keeps what the signal path would replay.
class SignalPathTerminal : public MemoryTerminal {
 public:
  using MemoryTerminal::MemoryTerminal;
  void SetModeSequences(std::string_view, std::string_view leave) override { leave_ = leave; }
  std::string leave_;
};

TEST(TerminalSession, TheCursorLooksGoBackOnEveryEndFromTheFrameThatChangedThem) {
  SignalPathTerminal terminal;
  TerminalSession session(terminal);
  Capabilities capabilities;
  capabilities.cursorShape = "6";
  capabilities.found.cursor = "rgb:8080/0000/8080";
  Screen screen;
  session.TakeOver(capabilities, screen);
  screen.ClearScreen();
  session.Present(screen, false);
  EXPECT_EQ(terminal.leave_.find(" q"), std::string::npos);  // never shown: nothing to give back
  EXPECT_EQ(terminal.leave_.find("\x1b]112;"), std::string::npos);
  screen.cursorVisible = true;
  session.Present(screen, false);
  const std::string given = "\x1b[?25h\x1b]12;#808000008080\a\x1b]110;\a\x1b[6 q";
  EXPECT_NE(terminal.leave_.find(given), std::string::npos)
      << testing::PrintToString(terminal.leave_);
  session.HandBack(screen);
  EXPECT_TRUE(terminal.Output().ends_with(terminal.leave_));
}

TEST(TerminalSession, WhereTheDefaultForegroundCannotBeSetNoneIsSetOrGivenBack) {
  for (const bool setsDefaultForeground : {true, false}) {
    TerminalInfo info;
    info.setsDefaultForeground = setsDefaultForeground;
    SignalPathTerminal terminal(info);
    TerminalSession session(terminal);
    Capabilities capabilities;
    capabilities.found.cursor = "rgb:8080/0000/8080";
    capabilities.found.foreground = "rgb:c5c5/c8c8/c6c6";
    Screen screen;
    session.TakeOver(capabilities, screen);
    screen.ClearScreen();
    screen.cursorVisible = true;
    session.Present(screen, false);
    const std::string& leave = terminal.leave_;
    session.HandBack(screen);
    const std::string& out = terminal.Output();
    // The cursor's own colour is set and given back either way.
    EXPECT_NE(out.find("\x1b]12;#"), std::string::npos) << testing::PrintToString(out);
    EXPECT_NE(leave.find("\x1b]12;#808000008080\a"), std::string::npos)
        << testing::PrintToString(leave);
    EXPECT_EQ(leave.find("\x1b]10;#c5c5c8c8c6c6\a") != std::string::npos, setsDefaultForeground)
        << testing::PrintToString(leave);
    // Neither set nor reset nor the background's.
    if (setsDefaultForeground) continue;
    for (std::string_view foreground : {"\x1b]10;", "\x1b]110;", "\x1b]11;", "\x1b]111;"}) {
      EXPECT_EQ(out.find(foreground), std::string::npos) << testing::PrintToString(out);
    }
  }
}

// The session's frames follow the terminal's facts: a blank row in a colour
// is an erase only where erases take the current background.
TEST(TerminalSession, FramesEraseOnlyWhereTheTerminalErasesInTheBackground) {
  for (const bool backColourErase : {true, false}) {
    TerminalInfo info;
    info.backColourErase = backColourErase;
    MemoryTerminal terminal(info);
    TerminalSession session(terminal);
    Screen screen;
    session.TakeOver({}, screen);
    screen.ClearScreen();
    session.Present(screen, false);
    const std::size_t before = terminal.Output().size();
    screen.Locate(5, 1);
    screen.SetColor(7, 1);
    screen.PutText(std::string(80, ' '));
    session.Present(screen, false);
    const std::string frame = terminal.Output().substr(before);
    EXPECT_EQ(frame.find("\x1b[K") != std::string::npos, backColourErase)
        << testing::PrintToString(frame);
  }
}

// How often `what` stands in `text`.
std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(TerminalSession, TheScreenComesBackAsItWasOnEveryEnd) {
  const struct {
    bool linuxConsole;
    std::string enter, leaveEnd;  // the first bytes of the take-over, the last of every end
  } cases[] = {
      // Erased first, for a terminal that ignores the alternate screen.
      {false, "\x1b[?1049h", "\x1b[0m\x1b[2J\x1b[H\x1b[?1049l"},
      // No alternate screen: what was drawn is erased, the cursor put back.
      {true,
       "\x1b"
       "7",
       "\x1b[0m\x1b[25;1H\x1b[2K\x1b[1J\x1b"
       "8"},
  };
  for (const auto& c : cases) {
    TerminalInfo info;
    info.outputIsTerminal = true;
    info.linuxConsole = c.linuxConsole;
    SignalPathTerminal terminal(info);
    TerminalSession session(terminal, {.setPalette = true, .restoreScreen = true});
    Capabilities capabilities;
    capabilities.kittyKeyboard = true;
    Screen screen;
    session.TakeOver(capabilities, screen);
    const std::string& out = terminal.Output();
    // Saved before anything moves the cursor; the keyboard flags pushed on
    // the alternate screen, which keeps its own, and popped there.
    EXPECT_TRUE(out.starts_with(c.enter)) << testing::PrintToString(out);
    EXPECT_TRUE(terminal.leave_.ends_with(c.leaveEnd)) << testing::PrintToString(terminal.leave_);
    EXPECT_LT(terminal.leave_.find("\x1b[<u"), terminal.leave_.rfind(c.leaveEnd));
    screen.ClearScreen();
    screen.PutText("drawn");
    session.Present(screen, false);
    // A repaint (a resize) does not save the cursor again where the program has it.
    session.RequestRepaint();
    session.Present(screen, false);
    EXPECT_EQ(Count(out, c.enter), 1u) << c.linuxConsole;
    // No prompt placed below the frames, and no last frame drawn again in
    // the default colours: the screen as it was comes back with the cursor.
    const std::size_t before = out.size();
    session.HandBack(screen);
    EXPECT_EQ(out.substr(before), terminal.leave_) << c.linuxConsole;
  }
}

// Every occurrence of `what` taken out of `bytes`.
std::string Without(std::string bytes, std::string_view what) {
  for (auto at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at)) {
    bytes.erase(at, what.size());
  }
  return bytes;
}

TEST(TerminalSession, WhereTheAlternateScreenIsIgnoredNothingDrawnStays) {
  for (const bool ignored : {false, true}) {
    TerminalInfo info;
    info.outputIsTerminal = true;
    SignalPathTerminal terminal(info);
    TerminalSession session(terminal, {.setPalette = true, .restoreScreen = true});
    Screen screen;
    session.TakeOver({}, screen);
    screen.ClearScreen();
    screen.SetColor(14, 1);
    for (int row = 0; row < 3; ++row) screen.PutLine("drawn");
    session.Present(screen, false);
    session.HandBack(screen);
    test_support::Emulator emulator;
    emulator.Feed("shell$ \r\n");
    std::string out = terminal.Output();
    if (ignored) out = Without(Without(out, "\x1b[?1049h"), "\x1b[?1049l");
    emulator.Feed(out);
    for (int row = 1; row <= kRows; ++row) {
      EXPECT_EQ(emulator.RowText(row).find("drawn"), std::string::npos) << ignored << row;
    }
    // Honoured, it brings back what the screen showed; ignored, the screen
    // is left blank in the default colours.
    EXPECT_EQ(emulator.RowText(1).starts_with("shell$"), !ignored);
    EXPECT_EQ(emulator.At(2, 1).bg, -1) << ignored;
    EXPECT_EQ(emulator.CursorRow(), ignored ? 1 : 2) << ignored;
    EXPECT_EQ(emulator.CursorColumn(), 1) << ignored;
  }
}

TEST(TerminalSession, OutputThatIsNoTerminalHasNoScreenToGiveBack) {
  TerminalInfo info;  // a file or a pipe
  SignalPathTerminal terminal(info);
  TerminalSession session(terminal, {.setPalette = true, .restoreScreen = true});
  Screen screen;
  session.TakeOver({}, screen);
  screen.ClearScreen();
  screen.PutText("drawn");
  session.Present(screen, false);
  session.HandBack(screen);
  EXPECT_EQ(terminal.Output().find("1049"), std::string::npos);
  EXPECT_TRUE(terminal.Output().ends_with("\r\n")) << testing::PrintToString(terminal.Output());
}

TEST(TerminalSession, InlineTheLastScreenStaysWithThePromptBelowIt) {
  SignalPathTerminal terminal;
  TerminalSession session(terminal);
  Screen screen;
  session.TakeOver({}, screen);
  screen.ClearScreen();
  screen.PutText("drawn");
  session.Present(screen, false);
  EXPECT_EQ(terminal.leave_.find("1049"), std::string::npos);
  EXPECT_TRUE(terminal.leave_.ends_with("\x1b[1;1H\r\n"))
      << testing::PrintToString(terminal.leave_);
}

TEST(TerminalSession, WithTheTerminalsOwnColoursNoPaletteIsSetOrGivenBack) {
  Capabilities capabilities;
  capabilities.found.palette[1] = "rgb:cdcd/0000/0000";
  for (const bool linuxConsole : {false, true}) {
    TerminalInfo info;
    info.inputIsTerminal = info.outputIsTerminal = true;
    info.linuxConsole = linuxConsole;
    SignalPathTerminal terminal(info);
    TerminalSession session(terminal, {.setPalette = false, .restoreScreen = false});
    EXPECT_EQ(session.ColourCheck(), "");
    Screen screen;
    session.TakeOver(capabilities, screen);
    screen.ClearScreen();
    screen.SetColor(4, 1);
    screen.PutText("red on blue");
    session.Present(screen, false);
    session.HandBack(screen);
    // PC red on blue as the terminal's ANSI red (1) on blue (4).
    const std::string& out = terminal.Output();
    EXPECT_NE(out.find("\x1b[31;44mred on blue"), std::string::npos) << testing::PrintToString(out);
    for (const char* palette : {"\x1b]4;", "\x1b]104", "\x1b]P", "\x1b]R"}) {
      EXPECT_EQ(out.find(palette), std::string::npos) << linuxConsole << " " << palette;
      EXPECT_EQ(terminal.leave_.find(palette), std::string::npos) << linuxConsole << " " << palette;
    }
  }
}

// What the signal path leaves on view: the rows below what was drawn in
// the terminal's default colours, the prompt's row among them; where the
// shell's output may still show, only from the prompt's row down.
TEST(TerminalSession, TheLeaveBytesEraseTheRowsBelowWhatWasDrawnInTheDefaultColours) {
  TerminalInfo info;
  info.inputIsTerminal = info.outputIsTerminal = true;
  const struct {
    bool cleared;
    int prompt, firstErased;
  } cases[] = {{true, 10, 4}, {false, 10, 10}};
  for (const auto& c : cases) {
    SignalPathTerminal terminal(info);
    TerminalSession session(terminal);
    Capabilities capabilities;
    capabilities.cursor = {8, 1};  // below the shell's output
    Screen screen;
    session.TakeOver(capabilities, screen);
    test_support::Emulator shown;
    shown.Feed("\x1b[5H\x1b[44mshell output\x1b[0m");
    if (c.cleared) screen.ClearScreen();
    screen.SetColor(14, 1);
    screen.Locate(3, 1);
    screen.PutText("drawn");
    screen.Locate(10, 1);
    session.Present(screen, false);
    shown.Feed(terminal.Output());
    shown.Feed(terminal.leave_);
    EXPECT_EQ(shown.RowText(3, 1, 5), "drawn") << c.cleared;
    EXPECT_EQ(shown.At(3, 1).bg, 1) << c.cleared;
    for (int row = c.firstErased; row <= kRows; ++row) {
      EXPECT_EQ(shown.At(row, 1).bg, -1) << c.cleared << " row " << row;
      EXPECT_EQ(shown.At(row, 80).fg, -1) << c.cleared << " row " << row;
    }
    if (!c.cleared) {
      EXPECT_EQ(shown.RowText(5, 1, 12), "shell output");
      EXPECT_EQ(shown.At(5, 1).bg, 1);
    }
    EXPECT_EQ(shown.CursorRow(), c.prompt) << c.cleared;
    EXPECT_EQ(shown.CursorColumn(), 1) << c.cleared;
  }
}

}  // namespace
}  // namespace colordemo
