// Key polling, the wait for a key, prompted line input and the fatal-error
// report, on the in-memory terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "console/screen/text.h"
#include "console/sequences/colours.h"
#include "support/console_fixture.h"
#include "support/emulator.h"

namespace colordemo::test_support {
namespace {

class ConsoleTest : public ConsoleFixture {};

class InteractiveConsoleTest : public ConsoleFixture {
 protected:
  InteractiveConsoleTest() : ConsoleFixture(Interactive()) {}
};

TEST_F(ConsoleTest, PollKeyReturnsAtOnceAndTakesKeysInOrder) {
  Start();
  EXPECT_EQ(PollKey(), "");
  terminal.Type("\x1b[Aab");
  terminal.Type("\x03");
  EXPECT_EQ(PollKey(), Ext(72));
  EXPECT_EQ(PollKey(), "a");
  EXPECT_EQ(PollKey(), "b");
  EXPECT_EQ(PollKey(), "\x03");
  EXPECT_EQ(PollKey(), "");
}

TEST_F(ConsoleTest, PollKeyDropsBreakAndKeysWithoutAKeyString) {
  Start();
  terminal.Interrupt();
  terminal.Type("\x1b[1;5A");  // Ctrl+Up: no listed code
  EXPECT_EQ(PollKey(), "");
  terminal.Type("x");
  EXPECT_EQ(PollKey(), "x");
}

TEST_F(ConsoleTest, AtEndOfInputAKeyReadEndsTheProgram) {
  terminal.Type("\x1b");
  terminal.CloseInput();
  Start();
  EXPECT_EQ(PollKey(), "");      // more bytes of a sequence may follow
  EXPECT_EQ(PollKey(), "\x1b");  // the input ended: it was the Esc key
  EXPECT_THROW(PollKey(), ProgramEnd);
}

TEST_F(ConsoleTest, WaitAnyKeyEndsOnANewKeyAndLeavesTheQueue) {
  Start();
  terminal.Type("x");  // typed before the wait began
  terminal.Type("y");
  terminal.Type("\r");
  WaitAnyKey();
  EXPECT_EQ(AskLine("Q"), "xy");
}

TEST_F(ConsoleTest, EndlessInputWaitsOutsideTheProgramAndArrivesWhole) {
  Start();
  constexpr std::size_t kTyped = 200000;
  terminal.Type(std::string(kTyped, 'a') + "b");
  EXPECT_EQ(PollKey(), "a");
  EXPECT_GT(terminal.Unread(), kTyped - 2 * KeyInput::kQueueLimit) << "read ahead of its use";
  std::size_t keys = 1;
  while (PollKey() == "a") ++keys;
  EXPECT_EQ(keys, kTyped);
  EXPECT_EQ(terminal.Unread(), 0u);
}

TEST_F(ConsoleTest, WithAFullQueueTheWaitStillEndsOnTheNextKey) {
  terminal.Type(std::string(KeyInput::kQueueLimit + 1, 'a'));
  Start();
  EXPECT_EQ(PollKey(), "a");
  // The wait's first read fills the queue: the next key is beyond its limit.
  terminal.TypeWhenIdle("z\r");
  WaitAnyKey();
  std::size_t queued = 0;
  std::string key;
  while ((key = PollKey()) == "a") ++queued;
  EXPECT_EQ(queued, KeyInput::kQueueLimit);
  EXPECT_EQ(key, "z");
}

TEST_F(ConsoleTest, AKeyPressedTheMomentThePromptShowsEndsTheWait) {
  Start();
  PutText("Press a key... ");
  terminal.TypeOnNextWrite("k");
  WaitAnyKey();
  EXPECT_EQ(PollKey(), "k");
}

TEST_F(ConsoleTest, WaitAnyKeyReturnsAtEndOfInput) {
  terminal.CloseInput();
  Start();
  WaitAnyKey();
  SUCCEED();
}

TEST_F(ConsoleTest, AskLineShowsPromptAndTypedLine) {
  terminal.Type("ab");
  terminal.Type("\x1b[D");
  terminal.Type("\x1b[2~X\r");
  Start();
  Locate(2, 1);
  EXPECT_EQ(AskLine("Make Another Color Selection"), "aXb");
  EXPECT_EQ(Row(2, 1, 33), "Make Another Color Selection? aXb");
  EXPECT_EQ(Model().CursorRow(), 3);
  EXPECT_EQ(Model().CursorColumn(), 1);
}

TEST_F(ConsoleTest, RedoFromStartOnTheRowsAfterTheLine) {
  terminal.Type("y,n\r");
  terminal.Type("n\r");
  Start();
  PutLine("");
  EXPECT_EQ(AskLine("Make Another Color Selection"), "n");
  EXPECT_EQ(Row(2, 1, 33), "Make Another Color Selection? y,n");
  EXPECT_EQ(Row(3), std::string(80, ' '));
  EXPECT_EQ(Row(4, 1, 16), "Redo from start ");
  EXPECT_EQ(Row(5, 1, 31), "Make Another Color Selection? n");
  EXPECT_EQ(Model().CursorRow(), 6);
}

TEST_F(ConsoleTest, RedoFromStartNearTheBottomScrolls) {
  for (int i = 0; i < 3; ++i) terminal.Type("a,b\r");
  terminal.Type("\r");
  Start();
  Locate(22, 1);
  EXPECT_EQ(AskLine("Q"), "");
  EXPECT_EQ(Model().CursorRow(), 24);
  EXPECT_EQ(Row(23, 1, 3), "Q? ");
  EXPECT_EQ(Row(22, 1, 15), "Redo from start");
  EXPECT_GT(Model().Changes().Scrolls(), 0u);
}

TEST_F(ConsoleTest, ALongLineContinuesOnTheNextRowsAndScrolls) {
  std::string text(150, 'z');
  terminal.Type(text + "\r");
  Start();
  Locate(24, 1);
  EXPECT_EQ(AskLine("Name"), text);
  // 6 cells of prompt and 150 of text: the line took rows 22-23 after two scrolls.
  EXPECT_EQ(Row(22, 1, 8), "Name? zz");
  EXPECT_EQ(Row(23, 1, 76), std::string(76, 'z'));
  EXPECT_EQ(Model().CursorRow(), 24);
}

TEST_F(ConsoleTest, The256thCharacterBeeps) {
  terminal.Type(std::string(256, 'q') + "\r");
  Start();
  EXPECT_EQ(AskLine("Q"), std::string(255, 'q'));
  console->Flush();
  EXPECT_NE(terminal.Output().find('\a'), std::string::npos);
}

TEST_F(ConsoleTest, TheCursorShowsOnlyWhileALineIsTyped) {
  terminal.Type("a");
  terminal.Type("\x1b[2~");
  terminal.Type("\r");
  Start();
  AskLine("Q");
  console->Flush();
  const std::string& out = terminal.Output();
  std::size_t shown = out.find("\x1b[?25h");
  ASSERT_NE(shown, std::string::npos);
  EXPECT_LT(out.find("\x1b[4 q"), shown);              // underline while overwriting
  EXPECT_NE(out.find("\x1b[2 q"), std::string::npos);  // block in insert mode
  EXPECT_EQ(out.rfind("\x1b[?25l") > out.rfind("\x1b[?25h"), true);
  EXPECT_FALSE(Model().cursorVisible);
}

TEST_F(ConsoleTest, BreakWritesBreakAfterTheTextWhenPiped) {
  terminal.Type("abc");
  terminal.Type("\x1b[H");
  terminal.Type("\x03");
  terminal.Type("more");
  Start();
  Locate(3, 1);
  RunToEnd([] { AskLine("Q"); });
  EXPECT_EQ(Row(3, 1, 13), "Q? abc*Break*");
  EXPECT_EQ(Row(4), std::string(80, ' '));
}

TEST_F(InteractiveConsoleTest, BreakAsksForAKeyOnATerminal) {
  terminal.Type("ab");
  terminal.Type("\x03");
  terminal.Type("z");  // typed before the notice: thrown away
  terminal.TypeWhenIdle("k");
  Start();
  Locate(3, 1);
  RunToEnd([] { AskLine("Q"); });
  EXPECT_EQ(Row(3, 1, 12), "Q? ab*Break*");
  EXPECT_EQ(Row(4, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(Model().CursorRow(), 5);
}

TEST_F(ConsoleTest, AnInterruptFromOutsideIsBreakInLineInput) {
  terminal.Type("x");
  terminal.Interrupt();
  Start();
  RunToEnd([] { AskLine("Q"); });
  EXPECT_NE(Row(Model().CursorRow()).find("*Break*"), std::string::npos);
}

TEST_F(ConsoleTest, PutNumberFormatsAndBreaksBeforeANumberThatDoesNotFit) {
  Start();
  PutText(" n");
  PutNumber(-5, 0);
  PutNumber(10, 1);
  EXPECT_EQ(Row(1, 1, 9), " n-5  10 ");
  EXPECT_EQ(Model().CursorRow(), 2);
  Locate(5, 78);
  PutNumber(123, 0);  // " 123 " would end at column 82
  EXPECT_EQ(Row(6, 1, 5), " 123 ");
  Locate(7, 76);
  PutNumber(123, 0);
  EXPECT_EQ(Row(7, 76, 80), " 123 ");
}

TEST_F(ConsoleTest, FatalErrorReport) {
  Start();
  Locate(5, 1);
  PutText("before");
  int line = 0;
  try {
    line = __LINE__ + 1;
    Locate(26, 1);
    FAIL();
  } catch (const FatalError& e) {
    console->ReportFatalError(e);
  }
  char address[16];
  std::snprintf(address, sizeof address, "%04X:0004", static_cast<unsigned>(line));
  EXPECT_EQ(Row(6, 1, 65),
            std::string("Illegal function call in module console_test at address ") + address);
  EXPECT_EQ(Model().CursorRow(), 7);
}

TEST_F(InteractiveConsoleTest, FatalErrorWaitsForAKeyOnATerminal) {
  terminal.TypeWhenIdle("k");
  Start();
  console->ReportFatalError(
      FatalError(5, "Illegal function call", Operation::kLocate, CallSite{"x/demo.cpp", 0x12}));
  EXPECT_EQ(Row(2, 1, 57), "Illegal function call in module demo at address 0012:0004");
  EXPECT_EQ(Row(4, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(Model().CursorRow(), 5);
}

TEST_F(ConsoleTest, HandBackRestoresAndPutsThePromptOnAFreshRow) {
  Start();
  Locate(10, 5);
  PutText("x");
  console->HandBack();
  const std::string& out = terminal.Output();
  EXPECT_TRUE(terminal.Restored());
  std::string tail = out.substr(out.rfind("\x1b[r"));
  EXPECT_NE(tail.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(tail.find("\x1b]104"), std::string::npos);
  EXPECT_TRUE(tail.ends_with("\x1b[10;1H\r\n")) << testing::PrintToString(tail);
}

TEST_F(InteractiveConsoleTest, StartTakesTheCursorWhereTheTerminalHasIt) {
  terminal.AnswerQueries(7, 12);
  Start();
  EXPECT_EQ(Model().CursorRow(), 7);
  EXPECT_EQ(Model().CursorColumn(), 12);
  PutText("hi");
  EXPECT_EQ(Model().At(7, 12).ch, 'h');
  EXPECT_TRUE(Model().At(1, 1).foreign);  // untouched cells keep what they showed
}

TEST_F(InteractiveConsoleTest, RepliesThatComeLateAreNotTyped) {
  // The terminal answers nothing in time, then all at once while a line
  // is typed.
  terminal.AnswerQueries(0, 0);
  terminal.TypeAfter(std::chrono::milliseconds{500},
                     "o\x1b[24;1R\x1b]11;rgb:0000/0000/0000\x1b\\\x1bP1$r2 q\x1b\\\x1b[?62ck\r");
  Start();
  EXPECT_EQ(AskLine("Q"), "ok");
}

TEST_F(InteractiveConsoleTest, KeysTypedAfterAnAltBracketWhileStartUpWaitsArrive) {
  terminal.Type("\x1b]");  // Alt+], while the terminal answers the start-up queries
  terminal.TypeAfter(std::chrono::milliseconds{10}, "ab");
  terminal.TypeAfter(std::chrono::milliseconds{10}, "\x1b[D");
  terminal.TypeAfter(std::chrono::milliseconds{10}, "X\r");
  Start();
  EXPECT_EQ(AskLine("Q"), "aX");  // X over b: the Left came
}

TEST_F(InteractiveConsoleTest, FramesAreWholeUpdatesWhereTheTerminalReportsSynchronizedOutput) {
  const struct {
    std::string reply;
    bool wrapped;
  } cases[] = {
      {"", false},
      {"\x1b[?2026;0$y", false},
      {"\x1b[?2026;4$y", false},
      {"\x1b[?2026;1$y", true},
      {"\x1b[?2026;2$y", true},
  };
  for (const auto& c : cases) {
    Reset();
    terminal.AnswerQueries(1, 1, c.reply);
    Start();
    std::size_t before = terminal.Output().size();
    PutText("x");
    console->Flush();
    std::string frame = terminal.Output().substr(before);
    EXPECT_NE(frame.find('x'), std::string::npos);
    EXPECT_EQ(frame.starts_with("\x1b[?2026h") && frame.ends_with("\x1b[?2026l"), c.wrapped)
        << testing::PrintToString(c.reply);
    before = terminal.Output().size();
    console->HandBack();
    // An update cut short by an end is closed first.
    EXPECT_EQ(terminal.Output().find("\x1b[?2026l\x1b[r", before) != std::string::npos, c.wrapped);
  }
}

// A console over its own in-memory terminal, for tables of terminals.
struct OwnConsole {
  // `replies` to the start-up queries, `readBack` to the colours' check,
  // arriving `delay` after they were asked.
  OwnConsole(TerminalInfo info, std::string replies, std::string readBack = {},
             std::chrono::milliseconds delay = {})
      : terminal(info) {
    terminal.AnswerQueries(1, 1, std::move(replies), std::move(readBack));
    terminal.AnswerAfter(delay);
    started = terminal.Now();
    console.emplace(terminal);
    installation.emplace(*console);
  }
  // The bytes of the next frame.
  std::string Frame() {
    std::size_t before = terminal.Output().size();
    console->Flush();
    return terminal.Output().substr(before);
  }
  // What the console wrote at the end.
  std::string HandBack() {
    std::size_t before = terminal.Output().size();
    console->HandBack();
    return terminal.Output().substr(before);
  }
  MemoryTerminal terminal;
  std::chrono::steady_clock::time_point started;
  std::optional<Console> console;
  std::optional<ConsoleInstallation> installation;
};

TerminalInfo Sized(int rows, int columns) {
  TerminalInfo info = Interactive();
  info.rows = rows;
  info.columns = columns;
  return info;
}

// Palette entry 1 (PC red) and 4 (PC blue), as a terminal reports them.
std::string RedAndBlue(const char* red, const char* blue) {
  return std::string("\x1b]4;1;") + red + "\a\x1b]4;4;" + blue + "\a";
}

TEST(Colours, ThePcColoursShowWhereverThePaletteOrDirectColourDoes) {
  const std::string user = RedAndBlue("rgb:cdcd/0000/0000", "rgb:0000/0000/eeee");
  const std::string ours = RedAndBlue("rgb:aaaa/0000/0000", "rgb:0000/0000/aaaa");
  const struct {
    const char* terminal;
    std::string readBack;
    const char* sgr;  // for PC red on blue
  } cases[] = {
      {"the palette took", ours, "\x1b[0;31;44m"},
      {"no read-back", "", "\x1b[0;31;44m"},
      {"a read-back in another form", RedAndBlue("red", "blue"), "\x1b[0;31;44m"},
      // As zutty does: the palette as it was, so the colours go as 24-bit.
      {"the palette ignored", user, "\x1b[0;38;2;170;0;0;48;2;0;0;170m"},
      {"one entry ignored", RedAndBlue("rgb:aaaa/0000/0000", "rgb:0/0/e"),
       "\x1b[0;38;2;170;0;0;48;2;0;0;170m"},
  };
  for (const auto& c : cases) {
    OwnConsole run(Interactive(), user, c.readBack);
    SetColor(4, 1);
    PutText("x");
    EXPECT_NE(run.Frame().find(std::string(c.sgr) + "x"), std::string::npos) << c.terminal;
  }
}

TerminalInfo Drawing(bool directColour, bool colours256, bool indexes256 = true) {
  TerminalInfo info = Interactive();
  info.directColour = directColour;
  info.colours256 = colours256;
  info.indexes256 = indexes256;
  return info;
}

// A terminal that answers no palette query may ignore ours too: the colours
// go in a form it is known to draw.
TEST(Colours, WhereNoPaletteQueryIsAnsweredTheColoursGoInAFormTheTerminalDraws) {
  const std::string user = RedAndBlue("rgb:cdcd/0000/0000", "rgb:0000/0000/eeee");
  const struct {
    const char* terminal;
    TerminalInfo info;
    std::string replies;
    const char* sgr;  // for PC red on blue
    std::string readBack = {};
  } cases[] = {
      {"24-bit colour", Drawing(true, false), "", "\x1b[0;38;2;170;0;0;48;2;0;0;170m"},
      {"256 colours", Drawing(false, true), "", "\x1b[0;38;5;124;48;5;19m"},
      {"both", Drawing(true, true), "", "\x1b[0;38;2;170;0;0;48;2;0;0;170m"},
      // Answers, but not to one palette query (a multiplexer or an editor's
      // terminal in between drops the palette): the fixed 256 colours.
      {"neither", Drawing(false, false), "", "\x1b[0;38;5;124;48;5;19m"},
      // The Windows console's cells: sixteen colours, no index beyond.
      {"no 256-colour index", Drawing(false, false, false), "", "\x1b[0;31;44m"},
      // It answers: the read-back tells whether ours took.
      {"24-bit colour, the palette answered", Drawing(true, false), user, "\x1b[0;31;44m"},
      // GNU screen passes the queries on: the terminal outside answers with
      // the palette screen did not set, or with ours where screen passes
      // that on too, and screen draws the terminal's own.
      {"256 colours, the palette ignored", Drawing(false, true), user, "\x1b[0;38;5;124;48;5;19m",
       user},
      {"256 colours, ours answered from outside", Drawing(false, true), user,
       "\x1b[0;38;5;124;48;5;19m", RedAndBlue("rgb:aaaa/0000/0000", "rgb:0000/0000/aaaa")},
      {"the cursor's colour answered alone", Drawing(true, false),
       "\x1b]12;rgb:8080/0000/8080\x1b\\", "\x1b[0;38;2;170;0;0;48;2;0;0;170m"},
  };
  for (const auto& c : cases) {
    OwnConsole run(c.info, c.replies, c.readBack);
    SetColor(4, 1);
    PutText("x");
    EXPECT_NE(run.Frame().find(std::string(c.sgr) + "x"), std::string::npos) << c.terminal;
    // Where the palette is known to be ignored, none is set.
    if (c.info.colours256) {
      EXPECT_EQ(run.terminal.Output().find("\x1b]4;0;rgb:"), std::string::npos) << c.terminal;
    }
  }
}

// Nothing answers, not even the attributes request: the switch comes when
// the answers' time is up, even to a console waiting for a key.
TEST(Colours, WhereNothingAnswersTheColoursSwitchOnceTheAnswersTimeIsUp) {
  MemoryTerminal terminal(Drawing(true, false));
  Console console(terminal);
  ConsoleInstallation installation(console);
  SetColor(4, 1);
  Locate(3, 5);
  PutText("x");
  std::size_t before = terminal.Output().size();
  console.Flush();
  EXPECT_NE(terminal.Output().find("\x1b[0;31;44mx", before), std::string::npos);
  Emulator screen;
  screen.Feed(terminal.Output());
  before = terminal.Output().size();
  terminal.TypeAfter(std::chrono::seconds{30}, "k");
  // As the chooser waits: idle, then a look for input (which draws too).
  console.IdleUntilInput();
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(terminal.Unread(), 1u);  // woken before the key came
  console.Flush();
  std::string repaint = terminal.Output().substr(before);
  EXPECT_NE(repaint.find("\x1b[0;38;2;170;0;0;48;2;0;0;170m"), std::string::npos)
      << testing::PrintToString(repaint);
  screen.Feed(repaint);
  EXPECT_EQ(screen.RowText(3, 5, 5), "x");
  EXPECT_EQ(screen.At(3, 5).fg, -2);  // 24-bit
  before = terminal.Output().size();
  console.Flush();
  EXPECT_EQ(terminal.Output().size(), before);  // one repaint
}

// Where only the cursor's place is answered (no attributes reply), the
// answers end with their time; a terminal that answers nothing at all may
// draw no more than its sixteen.
TEST(Colours, WhereOnlyTheCursorIsAnsweredThe256ColoursGoOnceTheAnswersTimeIsUp) {
  const struct {
    const char* answered;
    const char* sgr;  // for PC red on blue, once the time is up
  } cases[] = {
      {"\x1b[5;1R", "\x1b[0;38;5;124;48;5;19m"},
      {"", "\x1b[0;31;44m"},
  };
  for (const auto& c : cases) {
    MemoryTerminal terminal(Drawing(false, false));
    terminal.TypeOnNextWrite(c.answered);  // the answer to the start-up write
    Console console(terminal);
    ConsoleInstallation installation(console);
    SetColor(4, 1);
    PutText("x");
    terminal.TypeAfter(std::chrono::seconds{30}, "k");
    console.IdleUntilInput();
    EXPECT_EQ(PollKey(), "");
    console.Flush();
    EXPECT_NE(terminal.Output().rfind(std::string(c.sgr) + "x"), std::string::npos)
        << testing::PrintToString(c.answered);
  }
}

// Emacs's term: an OSC would swallow the text after it. It answers the
// cursor's place and draws its own sixteen colours, no 256-colour index.
TEST(Colours, WhereOscSwallowsTextNoneGoesOutAndTheColoursAreTheTerminalsOwn) {
  TerminalInfo info = Drawing(false, false);
  info.takesOsc = false;
  info.backColourErase = false;
  OwnConsole run(info, "");
  SetColor(4, 1);
  PutText("x");
  EXPECT_NE(run.Frame().find("\x1b[0;31;44mx"), std::string::npos);
  SetColor(7, 0);
  Locate(5, 5);
  run.terminal.Type("a\r");
  EXPECT_EQ(AskLine("Q"), "a");  // the cursor shows, in a colour of its own elsewhere
  run.HandBack();
  EXPECT_EQ(run.terminal.Output().find("\x1b]"), std::string::npos)
      << testing::PrintToString(run.terminal.Output());
}

TerminalInfo LinuxConsole(std::optional<std::array<std::uint8_t, 48>> defaultPalette) {
  TerminalInfo info = Interactive();
  info.linuxConsole = true;
  info.consoleDefaultPalette = defaultPalette;
  return info;
}

// The Linux console's default palette, as GIO_CMAP reads it (ANSI order),
// with entry 1 (red) as `red`.
std::array<std::uint8_t, 48> ConsolePalette(std::array<std::uint8_t, 3> red) {
  std::array<std::uint8_t, 48> map{};
  for (int ansi = 0; ansi < 16; ++ansi) {
    Rgb pc = kPcRgb[static_cast<std::size_t>(SwapRedBlue(ansi))];
    for (int i = 0; i < 3; ++i) {
      map[static_cast<std::size_t>(3 * ansi + i)] = std::array{pc.r, pc.g, pc.b}[i];
    }
  }
  std::copy(red.begin(), red.end(), map.begin() + 3);
  return map;
}

// setvtrgb sets the console's default palette, and ESC ] R gives it back;
// one set with ESC ] P alone cannot be read, and stays.
TEST(Colours, OnTheLinuxConsoleADefaultPaletteOtherThanThePcsIsSetAndGivenBack) {
  const struct {
    const char* console;
    std::optional<std::array<std::uint8_t, 48>> defaultPalette;
    bool set;
  } cases[] = {
      {"setvtrgb's palette", ConsolePalette({0x12, 0x34, 0x56}), true},
      {"the PC palette", ConsolePalette({0xaa, 0x00, 0x00}), false},
      {"not read (over ssh)", std::nullopt, false},
  };
  for (const auto& c : cases) {
    OwnConsole run(LinuxConsole(c.defaultPalette), "");
    SetColor(4, 1);
    PutText("x");
    run.Frame();
    const std::string start = run.terminal.Output();
    const std::string end = run.HandBack();
    EXPECT_EQ(start.find("\x1b]P1aa0000\x1b]P200aa00") != std::string::npos, c.set) << c.console;
    EXPECT_EQ(end.find("\x1b]R") != std::string::npos, c.set) << c.console;
    // Nothing else of the palette goes out there: the rest would show as text.
    EXPECT_EQ(start.find("\x1b]4;"), std::string::npos) << c.console;
    EXPECT_EQ(end.find("\x1b]1"), std::string::npos) << c.console;
  }
}

// TERM=linux in an emulator: one that answers XTVERSION or DA2 gets the
// palette any emulator gets; the console itself (or no answer) none.
TEST(Colours, ATermLinuxThatAnswersAsAnEmulatorGetsThePalette) {
  const std::string ours = RedAndBlue("rgb:aaaa/0000/0000", "rgb:0000/0000/aaaa");
  const struct {
    const char* terminal;
    std::string replies;
    bool palette;
  } cases[] = {
      {"DA2 answered", "\x1b[>1;10;0c", true},
      {"XTVERSION answered", "\x1bP>|libvterm(0.3)\x1b\\", true},
      {"the Linux console", "", false},
  };
  for (const auto& c : cases) {
    OwnConsole run(LinuxConsole(std::nullopt), c.replies, ours);
    SetColor(4, 1);
    PutText("x");
    const std::string frame = run.Frame();
    const std::string& out = run.terminal.Output();
    EXPECT_EQ(out.find("\x1b]4;1;rgb:aa/00/00\a") != std::string::npos, c.palette) << c.terminal;
    EXPECT_EQ(out.find("\x1b]4;1;?\a") != std::string::npos, c.palette) << c.terminal;
    // The read-back shows ours took: the palette's indexes, no bold for bright.
    EXPECT_NE(out.rfind("\x1b[0;31;44mx"), std::string::npos) << c.terminal;
    const std::string end = run.HandBack();
    EXPECT_EQ(end.find("\x1b]104;1\a") != std::string::npos, c.palette) << c.terminal;
  }
}

TEST(Colours, InsideTmuxAnEntrySetThereComesBackExactly) {
  TerminalInfo info = Drawing(true, false);
  info.insideTmux = true;
  MemoryTerminal terminal(info);
  terminal.AnswerLikeTmux(1, 1, {{1, "rgb:1212/3434/5656"}});
  Console console(terminal);
  ConsoleInstallation installation(console);
  SetColor(4, 1);
  PutText("x");
  std::size_t before = terminal.Output().size();
  console.Flush();
  // The read-back shows ours took: the palette indexes stay.
  EXPECT_NE(terminal.Output().find("\x1b[0;31;44mx", before), std::string::npos);
  before = terminal.Output().size();
  console.HandBack();
  std::string tail = terminal.Output().substr(before);
  EXPECT_NE(tail.find("\x1b]4;1;#121234345656\a"), std::string::npos)
      << testing::PrintToString(tail);
  EXPECT_EQ(tail.find("\x1b]104;1\a"), std::string::npos);
  EXPECT_NE(tail.find("\x1b]104;4\a"), std::string::npos);
}

TEST(Colours, AtTheEndBlackAndGreyAreDrawnAgainInTheTerminalsDefaults) {
  OwnConsole run(Interactive(), "");
  SetColor(7, 0);
  ClearScreen();
  Locate(3, 1);
  PutText("grey");
  SetColor(4, 1);
  PutText("red");
  Emulator screen;
  screen.Feed(run.Frame());
  EXPECT_EQ(screen.At(3, 1).bg, 0);  // palette black meanwhile
  EXPECT_EQ(screen.At(10, 10).bg, 0);
  std::size_t before = run.terminal.Output().size();
  run.console->HandBack();
  screen.Feed(run.terminal.Output().substr(before));
  for (auto [row, column] : {std::pair{3, 1}, {3, 4}, {10, 10}, {25, 80}}) {
    EXPECT_EQ(screen.At(row, column).fg, -1) << row << "," << column;
    EXPECT_EQ(screen.At(row, column).bg, -1) << row << "," << column;
  }
  EXPECT_EQ(screen.RowText(3, 1, 7), "greyred");
  EXPECT_EQ(screen.At(3, 5).fg, 4);
  EXPECT_EQ(screen.At(3, 5).bg, 1);
}

TEST(Colours, TheUsersColoursAreSetOnceAndComeBackExactlyAtTheEnd) {
  OwnConsole run(Interactive(), RedAndBlue("rgb:cdcd/0000/0000", "#0000ee") +
                                    "\x1b]12;rgb:8080/0000/8080\x1b\\\x1b]10;rgb:c5c5/c8c8/c6c6\a");
  const std::string& out = run.terminal.Output();
  auto count = [&out](std::string_view what) {
    std::size_t n = 0;
    for (auto at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  // Set once, in the start-up write, after the user's are asked.
  EXPECT_EQ(count("\x1b]4;1;rgb:aa/00/00\a"), 1u);
  EXPECT_LT(out.find("\x1b]4;1;?\a"), out.find("\x1b]4;1;rgb:aa/00/00\a"));
  EXPECT_LT(out.find("\x1b]4;1;rgb:aa/00/00\a"), out.rfind("\x1b[c"));
  run.terminal.TypeWhenIdle("\r");
  Locate(4, 1);
  AskLine("");  // the cursor shows: its colour is set
  std::size_t before = out.size();
  run.console->HandBack();
  std::string tail = out.substr(before);
  EXPECT_NE(tail.find("\x1b]4;1;#cdcd00000000\a"), std::string::npos);
  EXPECT_NE(tail.find("\x1b]4;4;#0000ee\a"), std::string::npos);
  EXPECT_NE(tail.find("\x1b]12;#808000008080\a\x1b]10;#c5c5c8c8c6c6\a"), std::string::npos);
  for (int n = 0; n < 16; ++n) {
    bool reported = n == 1 || n == 4;
    EXPECT_EQ(tail.find("\x1b]104;" + std::to_string(n) + "\a") == std::string::npos, reported)
        << n;
  }
  EXPECT_EQ(tail.find("\x1b]104\a"), std::string::npos);
  EXPECT_EQ(count("\x1b]104\x1b\\"), 0u);
}

// A terminal that echoes the query, or answers with a name: what it gave is
// no colour, and sending it back could ask again, for the shell to read.
TEST(Colours, AReportedValueThatIsNoColourIsResetNotSentBack) {
  OwnConsole run(Interactive(), "\x1b]4;1;?\a\x1b]4;4;blue\a\x1b]12;?\x1b\\\x1b]10;rgb:c5/c8/c6\a");
  const std::string& out = run.terminal.Output();
  run.terminal.TypeWhenIdle("\r");
  AskLine("");  // the cursor's colour is set, to be given back
  std::size_t before = out.size();
  run.console->HandBack();
  std::string tail = out.substr(before);
  EXPECT_EQ(tail.find(";?"), std::string::npos) << testing::PrintToString(tail);
  EXPECT_EQ(tail.find("blue"), std::string::npos) << testing::PrintToString(tail);
  for (const char* reset : {"\x1b]104;1\a", "\x1b]104;4\a", "\x1b]112;\a"}) {
    EXPECT_NE(tail.find(reset), std::string::npos) << testing::PrintToString(reset);
  }
  EXPECT_NE(tail.find("\x1b]10;#c5c5c8c8c6c6\a"), std::string::npos);
}

// Whether `bytes` give palette entry `n` back as `value` (none: reset it).
::testing::AssertionResult GivesBack(const std::string& bytes, int n,
                                     std::optional<std::string> value) {
  std::string wanted = value ? "\x1b]4;" + std::to_string(n) + ";" + *value + "\a"
                             : "\x1b]104;" + std::to_string(n) + "\a";
  if (bytes.find(wanted) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "no " << ::testing::PrintToString(wanted) << " in " << ::testing::PrintToString(bytes);
}

// Our colours go out with the queries, before the user's are known: a first
// report of exactly ours may come from a terminal that answers only once it
// has read the whole write, and is never taken as the user's.
TEST(Colours, AFirstReportIsTheUsersUnlessItIsExactlyOurs) {
  const std::string user = RedAndBlue("rgb:cdcd/0000/0000", "rgb:0000/0000/eeee");
  const std::string ours = RedAndBlue("rgb:aaaa/0000/0000", "rgb:0000/0000/aaaa");
  const struct {
    const char* terminal;
    std::string first, second;
    std::optional<std::string> red;  // entry 1 at the end
  } cases[] = {
      {"answers as it reads", user, ours, "#cdcd00000000"},
      {"answers once it has read everything", ours, ours, std::nullopt},
      {"answers only the read-back", ours, "", std::nullopt},
      {"keeps the user's palette", user, user, "#cdcd00000000"},
  };
  for (const auto& c : cases) {
    OwnConsole run(Interactive(), c.first, c.second);
    std::string tail = run.HandBack();
    EXPECT_TRUE(GivesBack(tail, 1, c.red)) << c.terminal;
    EXPECT_EQ(tail.find("\x1b]4;1;#aaaa00000000"), std::string::npos) << c.terminal;
  }
}

TEST(Colours, ATerminalThatAnswersOnceAllIsReadGetsOursOnlyAfterItsAnswers) {
  TerminalInfo info = Interactive();
  info.answersOnceAllRead = true;
  // Blue as the user has it is exactly ours: from such a terminal it can
  // only be the user's, since ours had not gone out.
  OwnConsole run(info, RedAndBlue("rgb:cdcd/0000/0000", "rgb:0000/0000/aaaa"),
                 RedAndBlue("rgb:aaaa/0000/0000", "rgb:0000/0000/aaaa"));
  const std::string& out = run.terminal.Output();
  const std::size_t firstAttributes = out.find("\x1b[c");
  const std::size_t ours = out.find("\x1b]4;0;rgb:");
  ASSERT_NE(ours, std::string::npos);
  EXPECT_LT(firstAttributes, ours);                              // asked first
  EXPECT_NE(out.find("\x1b]4;1;?\a", ours), std::string::npos);  // then read back
  EXPECT_EQ(run.Frame().find("38;2"), std::string::npos);        // ours took
  std::string tail = run.HandBack();
  EXPECT_TRUE(GivesBack(tail, 1, "#cdcd00000000"));
  EXPECT_TRUE(GivesBack(tail, 4, "#00000000aaaa"));
}

TEST(SlowLink, TheFirstFrameGoesOutBeforeAnyAnswerComes) {
  OwnConsole run(Interactive(), "\x1b[?2026;2$y", "", std::chrono::milliseconds{50});
  PutText("x");
  std::string frame = run.Frame();
  EXPECT_NE(frame.find('x'), std::string::npos);
  EXPECT_EQ(run.terminal.Now(), run.started);  // nothing was waited for
  EXPECT_GT(run.terminal.Unread(), 0u);
  EXPECT_FALSE(frame.starts_with("\x1b[?2026h"));  // not known yet
}

TEST(SlowLink, ColoursReportedLateComeBackExactlyAtTheEnd) {
  OwnConsole run(Interactive(), RedAndBlue("rgb:cdcd/0000/0000", "#0000ee"),
                 RedAndBlue("rgb:aaaa/0000/0000", "rgb:0000/0000/aaaa"),
                 std::chrono::milliseconds{400});
  run.terminal.TypeAfter(std::chrono::milliseconds{200}, "ok\r");
  EXPECT_EQ(AskLine("Q"), "ok");  // the answers are never typed
  EXPECT_GE(run.terminal.Now(), run.started + std::chrono::milliseconds{400});
  std::string tail = run.HandBack();
  EXPECT_TRUE(GivesBack(tail, 1, "#cdcd00000000"));
  EXPECT_TRUE(GivesBack(tail, 4, "#0000ee"));
  EXPECT_TRUE(GivesBack(tail, 2, std::nullopt));
}

TEST(SlowLink, AShortRunWaitsAtTheEndForTheAnswersOnTheirWay) {
  OwnConsole run(Interactive(), RedAndBlue("rgb:cdcd/0000/0000", "#0000ee"), "",
                 std::chrono::milliseconds{150});
  PutText("x");
  std::string tail = run.HandBack();
  EXPECT_EQ(run.terminal.Unread(), 0u);  // nothing left for the shell to read
  EXPECT_TRUE(GivesBack(tail, 1, "#cdcd00000000"));
}

TEST(SlowLink, TheEndWaitsForAnswersOnlyWhileTheyMayStillCome) {
  using std::chrono::milliseconds;
  const struct {
    const char* run;
    bool answers;
    std::optional<milliseconds> keyAfter;  // a key ends a wait for one
    milliseconds wait;                     // at the end
  } cases[] = {
      {"answered at once", true, std::nullopt, milliseconds{0}},
      {"a short run, no answer yet", false, std::nullopt, milliseconds{200}},
      {"a short run near the window's end", false, milliseconds{400}, milliseconds{100}},
      {"a run longer than answers take", false, milliseconds{600}, milliseconds{0}},
  };
  for (const auto& c : cases) {
    MemoryTerminal terminal(Interactive());
    if (c.answers) terminal.AnswerQueries(1, 1);
    if (c.keyAfter) terminal.TypeAfter(*c.keyAfter, "k");
    Console console(terminal);
    ConsoleInstallation installation(console);
    if (c.keyAfter) WaitAnyKey();
    auto before = terminal.Now();
    console.HandBack();
    // The clock moves on by whole waits, each rounded up by a millisecond.
    EXPECT_GE(terminal.Now() - before, c.wait) << c.run;
    EXPECT_LE(terminal.Now() - before, c.wait + milliseconds{1}) << c.run;
  }
}

TEST(SlowLink, AnswersThatComeLateTakeEffectFromThenOn) {
  OwnConsole run(Interactive(), "\x1b[?0u\x1bP1$r4 q\x1b\\\x1b[?2026;2$y", "",
                 std::chrono::milliseconds{300});
  PutText("x");
  std::string first = run.Frame();
  EXPECT_EQ(run.terminal.Output().find("\x1b[>27u"), std::string::npos);
  run.terminal.TypeAfter(std::chrono::milliseconds{100}, "\r");
  Locate(4, 1);
  AskLine("");  // the cursor shows before the answers come: its shape is set
  const std::string& out = run.terminal.Output();
  // The kitty flags are pushed once, when the answer comes.
  EXPECT_NE(out.find("\x1b[>27u"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[>27u"), out.rfind("\x1b[>27u"));
  PutText("y");
  std::string frame = run.Frame();
  EXPECT_TRUE(frame.starts_with("\x1b[?2026h") && frame.ends_with("\x1b[?2026l"))
      << testing::PrintToString(frame);
  std::string tail = run.HandBack();
  for (const char* undo : {"\x1b[<u", "\x1b[?2026l", "\x1b[4 q"}) {
    EXPECT_NE(tail.find(undo), std::string::npos) << testing::PrintToString(undo);
  }
}

TEST(SlowLink, ALateCursorReportPlacesThePromptBelowTheShellsOutput) {
  MemoryTerminal terminal(Interactive());
  terminal.AnswerQueries(7, 12);
  terminal.AnswerAfter(std::chrono::milliseconds{150});
  terminal.TypeWhenIdle("k");
  Console console(terminal);
  ConsoleInstallation installation(console);
  Locate(1, 1);
  PutText("hi");  // the shell's output below stays on view
  WaitAnyKey();
  console.HandBack();
  EXPECT_TRUE(terminal.Output().ends_with("\x1b[7;1H\r\n"))
      << testing::PrintToString(terminal.Output().substr(terminal.Output().size() - 20));
}

TEST(SlowLink, APaletteThatDidNotTakeSwitchesTo24BitWithOneRepaint) {
  const std::string user = RedAndBlue("rgb:cdcd/0000/0000", "rgb:0000/0000/eeee");
  OwnConsole run(Interactive(), user, user, std::chrono::milliseconds{30});
  SetColor(4, 1);
  PutText("x");
  EXPECT_NE(run.Frame().find("\x1b[0;31;44mx"), std::string::npos);
  std::size_t before = run.terminal.Output().size();
  run.terminal.TypeAfter(std::chrono::milliseconds{100}, "k");
  WaitAnyKey();
  std::string repaint = run.terminal.Output().substr(before);
  const std::string direct = "\x1b[0;38;2;170;0;0;48;2;0;0;170mx";
  EXPECT_NE(repaint.find(direct), std::string::npos) << testing::PrintToString(repaint);
  EXPECT_EQ(repaint.find(direct), repaint.rfind(direct));
  EXPECT_EQ(run.Frame(), "");
  PutText("x");
  EXPECT_NE(run.Frame().find("38;2;170;0;0;48;2;0;0;170m"), std::string::npos);
}

// Where ours go out once the first answers are in, their read-back is asked
// as the start-up queries were: the end waits for its answers as for
// theirs, and once the end has begun nothing more is set or asked.
TEST(Colours, ATerminalThatAnswersOnceAllIsReadLeavesNoAnswerToTheShell) {
  using std::chrono::milliseconds;
  const std::string user = RedAndBlue("rgb:cdcd/0000/0000", "rgb:0000/0000/eeee");
  const std::string ours = RedAndBlue("rgb:aaaa/0000/0000", "rgb:0000/0000/aaaa");
  const struct {
    const char* run;
    std::string first;  // the answers to the start-up queries
    milliseconds delay;
    bool enterFirst;  // Enter comes ahead of every answer
    bool oursSet;     // before the end began: then given back
  } cases[] = {
      {"Enter with the first answers", user + "\r", milliseconds{20}, false, true},
      {"Enter before the first answers", user, milliseconds{100}, true, false},
  };
  for (const auto& c : cases) {
    TerminalInfo info = Interactive();
    info.answersOnceAllRead = true;
    MemoryTerminal terminal(info);
    if (c.enterFirst) terminal.Type("\r");
    terminal.AnswerQueries(1, 1, c.first, ours);
    terminal.AnswerAfter(c.delay);
    Console console(terminal);
    ConsoleInstallation installation(console);
    EXPECT_EQ(AskLine(""), "") << c.run;
    std::size_t before = terminal.Output().size();
    console.HandBack();
    std::string tail = terminal.Output().substr(before);
    EXPECT_EQ(terminal.Unread(), 0u) << c.run;  // nothing left for the shell to read
    EXPECT_EQ(tail.find("\x1b]4;1;rgb:aa/00/00\a"), std::string::npos) << c.run;
    EXPECT_EQ(tail.find(";?"), std::string::npos) << c.run;
    if (c.oursSet) {
      EXPECT_TRUE(GivesBack(tail, 1, "#cdcd00000000")) << c.run;
    } else {
      EXPECT_EQ(tail.find("\x1b]"), std::string::npos) << c.run << testing::PrintToString(tail);
    }
  }
}

// The cursor report came with the first answers: Shift+F3, which has its
// form, is a key again however long the read-back is awaited.
TEST(Colours, AReadBackAwaitedLaterLeavesShiftF3AKey) {
  TerminalInfo info = Interactive();
  info.answersOnceAllRead = true;
  MemoryTerminal terminal(info);
  terminal.AnswerQueries(1, 1, RedAndBlue("rgb:cdcd/0000/0000", "rgb:0000/0000/eeee"),
                         RedAndBlue("rgb:aaaa/0000/0000", "rgb:0000/0000/aaaa"));
  terminal.TypeWhenIdle("\x1b[1;2R");
  Console console(terminal);
  ConsoleInstallation installation(console);
  std::string key;
  while (key.empty()) {
    key = PollKey();
    if (key.empty()) IdleUntilInput();
  }
  EXPECT_EQ(key, Ext(86));
}

TEST(Colours, AnAttributesReplyAfterTheAnswersEndedAsksNothing) {
  TerminalInfo info = Interactive();
  info.answersOnceAllRead = true;
  MemoryTerminal terminal(info);
  terminal.TypeAfter(std::chrono::milliseconds{700}, "\x1b[?c");
  terminal.TypeAfter(std::chrono::milliseconds{10}, "k");
  Console console(terminal);
  ConsoleInstallation installation(console);
  std::size_t started = terminal.Output().size();
  WaitAnyKey();
  console.HandBack();
  std::string after = terminal.Output().substr(started);
  EXPECT_EQ(after.find(";?"), std::string::npos) << testing::PrintToString(after);
  EXPECT_EQ(after.find("\x1b[c"), std::string::npos) << testing::PrintToString(after);
}

// A colour report that comes once the answers are over is someone else's:
// pasted, or another program's late answer. It is swallowed, not typed,
// and the entry is given back as if it had not come.
TEST(Colours, AColourReportAfterTheAnswersEndedIsNotTheUsers) {
  using std::chrono::milliseconds;
  for (milliseconds after : {milliseconds{100}, milliseconds{600}, milliseconds{3000}}) {
    OwnConsole run(Interactive(), "");
    run.terminal.TypeAfter(after, "\x1b]4;1;rgb:ffff/ffff/ffff\a");
    run.terminal.TypeAfter(milliseconds{10}, "k\r");
    EXPECT_EQ(AskLine(""), "k") << after.count();
    std::string tail = run.HandBack();
    EXPECT_TRUE(GivesBack(tail, 1, std::nullopt)) << after.count();
    EXPECT_EQ(tail.find("#ffffffffffff"), std::string::npos) << after.count();
  }
}

// A terminal or link that sends every answer twice: the second of a
// report is no read-back, which answers only its own query.
TEST(Colours, AnswersSentTwiceKeepOursWhereTheyTook) {
  const std::string u1 = "\x1b]4;1;rgb:cdcd/0000/0000\a", u4 = "\x1b]4;4;rgb:0000/0000/eeee\a";
  const std::string o1 = "\x1b]4;1;rgb:aaaa/0000/0000\a", o4 = "\x1b]4;4;rgb:0000/0000/aaaa\a";
  MemoryTerminal terminal(Interactive());
  terminal.AnswerQueries(1, 1, u1 + u1 + u4 + u4, o1 + o1 + o4 + o4);
  terminal.AnswerEachTwice();
  terminal.AnswerAfter(std::chrono::milliseconds{30});
  terminal.TypeAfter(std::chrono::milliseconds{100}, "k");
  Console console(terminal);
  ConsoleInstallation installation(console);
  SetColor(4, 1);
  PutText("x");
  WaitAnyKey();
  std::size_t before = terminal.Output().size();
  console.HandBack();
  EXPECT_EQ(terminal.Output().find("38;2"), std::string::npos);  // never redrawn in 24-bit
  std::string tail = terminal.Output().substr(before);
  EXPECT_TRUE(GivesBack(tail, 1, "#cdcd00000000"));
  EXPECT_TRUE(GivesBack(tail, 4, "#00000000eeee"));
}

// What waits in the input before the start-up queries go out (an earlier
// program's late answer) answers none of them: inside tmux it would pair
// every colour report with the wrong entry.
TEST(Colours, InsideTmuxAnAttributesReplyWaitingAtTheStartIsNoAnswer) {
  TerminalInfo info = Drawing(true, false);
  info.insideTmux = true;
  MemoryTerminal terminal(info);
  terminal.Type("\x1b[?1;2c");
  terminal.AnswerLikeTmux(1, 1, {{0, "rgb:0101/0202/0303"}, {1, "rgb:1212/3434/5656"}});
  Console console(terminal);
  ConsoleInstallation installation(console);
  std::size_t before = terminal.Output().size();
  console.HandBack();
  std::string tail = terminal.Output().substr(before);
  EXPECT_TRUE(GivesBack(tail, 0, "#010102020303"));
  EXPECT_TRUE(GivesBack(tail, 1, "#121234345656"));
  EXPECT_TRUE(GivesBack(tail, 2, std::nullopt));
}

TEST_F(InteractiveConsoleTest, WhileTypingTheCursorShowsInTheTextColourAndGoesBackAsFound) {
  terminal.TypeWhenIdle("ab\r");
  Start();
  SetColor(14, 1);
  ClearScreen();
  Locate(4, 1);
  AskLine("Q");
  const std::string& out = terminal.Output();
  std::size_t coloured = out.find("\x1b]12;rgb:ff/ff/55\a");
  ASSERT_NE(coloured, std::string::npos);
  EXPECT_LT(coloured, out.find("\x1b[?25h"));
  std::size_t before = out.size();
  console->HandBack();
  EXPECT_NE(out.find("\x1b]112;\a\x1b]110;\a", before), std::string::npos);  // not reported: reset
}

TEST(SmallWindow, TwentyFourRowsShowTheScreenWhileTheBottomRowIsBlank) {
  OwnConsole run(Sized(24, 80), "");
  ClearScreen();
  Locate(24, 1);
  PutText("row 24");
  std::string frame = run.Frame();
  EXPECT_NE(frame.find("row 24"), std::string::npos);
  EXPECT_EQ(frame.find("Please"), std::string::npos);
  Locate(25, 1);
  PutText("status");
  frame = run.Frame();
  EXPECT_NE(frame.find("and 25 rows high"), std::string::npos) << testing::PrintToString(frame);
  EXPECT_EQ(frame.find("status"), std::string::npos);
  Locate(25, 1);
  PutText("      ");  // blanks again: the screen comes back
  frame = run.Frame();
  EXPECT_EQ(frame.find("Please"), std::string::npos);
  EXPECT_NE(frame.find("row 24"), std::string::npos);
}

TEST(SmallWindow, TheNoticeSaysHowToQuitAndCtrlCDoes) {
  const struct {
    int rows, columns;
    const char* notice;  // none: no notice, Ctrl+C is a key
  } cases[] = {
      {25, 80, nullptr},
      {24, 80, nullptr},
      {25, 79, "and 24 rows high,\r\nor press Ctrl+C to quit."},
      {23, 80, "and 24 rows high,\r\nor press Ctrl+C to quit."},
  };
  for (const auto& c : cases) {
    std::string where = std::to_string(c.rows) + "x" + std::to_string(c.columns);
    // The chooser polls with PollInput, the others with PollKey or AskLine.
    for (const char* reader : {"PollKey", "PollInput", "AskLine"}) {
      const bool lineInput = std::string_view(reader) == "AskLine";
      auto poll = [reader] {
        return std::string_view(reader) == "PollKey" ? PollKey() : PollInput().key;
      };
      OwnConsole run(Sized(c.rows, c.columns), "");
      run.terminal.Type("x");
      run.terminal.Type("\x03");
      run.terminal.Type("\r");
      std::string frame = run.Frame();
      EXPECT_EQ(frame.find("Ctrl+C") != std::string::npos, c.notice != nullptr) << where;
      if (c.notice) {
        EXPECT_NE(frame.find(c.notice), std::string::npos) << where;
      }
      if (lineInput) {
        // Elsewhere Ctrl+C is Break in line input, which waits for a key.
        if (!c.notice) continue;
        EXPECT_THROW(AskLine("Q"), ProgramEnd) << where;
        EXPECT_EQ(run.console->Model().At(1, 5).ch, ' ') << "no *Break* behind the notice";
        continue;
      }
      // Other keys never reach the program behind the notice: nobody sees
      // what they would do. Without it they all do.
      if (c.notice) {
        EXPECT_EQ(poll(), "") << where << " " << reader;
        EXPECT_THROW(poll(), ProgramEnd) << where << " " << reader;
      } else {
        EXPECT_EQ(poll(), "x") << where << " " << reader;
        EXPECT_EQ(poll(), "\x03") << where << " " << reader;
      }
    }
  }
}

TEST_F(ConsoleTest, OneWritePerFrame) {
  Start();
  int before = terminal.Writes();
  for (int i = 0; i < 50; ++i) {
    Locate(1 + i % 20, 1 + i);
    PutText("abc");
  }
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(terminal.Writes(), before + 1);
  EXPECT_EQ(PollKey(), "");
  EXPECT_EQ(terminal.Writes(), before + 1);  // nothing changed, nothing written
}

// A terminal still taking the last frame gets the newest state once it has
// taken it, not each key's frame in turn; keys that come slower than frames
// drain are each drawn.
TEST_F(ConsoleTest, ATerminalBehindGetsTheNewestStateOnly) {
  struct Case {
    std::chrono::milliseconds betweenKeys;
    const char* drawnAfterTheFirstFrame;  // of "aaa" to "ddd"
  };
  // 1 KB/s: the first frame takes the terminal a good 20 ms.
  for (Case c :
       {Case{std::chrono::milliseconds{1}, "d"}, Case{std::chrono::milliseconds{200}, "abcd"}}) {
    Reset();
    terminal.TakeOutputAt(1000);
    for (std::string key : {"a", "b", "c", "d"}) terminal.TypeAfter(c.betweenKeys, key);
    Start();
    PutText("---");
    std::size_t firstFrame = 0;
    // Runs until it waits for a key that never comes.
    EXPECT_THROW(
        [&] {
          for (;;) {
            std::string key = PollKey();
            if (!firstFrame) firstFrame = terminal.Output().size();
            if (key.empty()) {
              IdleUntilInput();
              continue;
            }
            Locate(1, 1);
            PutText(key + key + key);
          }
        }(),
        MemoryTerminal::Idle);
    std::string later = terminal.Output().substr(firstFrame);
    std::string drawn;
    for (char k : std::string("abcd")) {
      if (later.find(std::string(3, k)) != std::string::npos) drawn += k;
    }
    EXPECT_EQ(drawn, c.drawnAfterTheFirstFrame) << c.betweenKeys.count() << " ms between keys";
    Emulator screen;
    screen.Feed(terminal.Output());
    EXPECT_EQ(screen.RowText(1, 1, 3), "ddd");
    EXPECT_GT(firstFrame, 20u);
  }
}

}  // namespace
}  // namespace colordemo::test_support
