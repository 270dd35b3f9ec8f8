// The real programs in a pseudo-terminal, read back through libvterm: what
// a user sees is what is checked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/layouts.h"
#include "support/pty_session.h"

namespace colordemo::test_support {
namespace {

using std::chrono::milliseconds;

class EndToEnd : public ::testing::Test {
 protected:
  void Launch(std::vector<std::string> argv, int rows = 25, int columns = 80,
              bool reportPalette = true) {
    session.emplace(std::move(argv), rows, columns);
    // The colours go as the palette's indexes, as on xterm; where no
    // palette query is answered, as the fixed 256-colour indexes.
    if (reportPalette) session->ReportPalette();
    before = session->ModesAtStart();
    flagsBefore = session->FileFlagsAtStart();
  }

  // The program ended by itself with status 0 and left the terminal as found.
  void ExpectCleanEnd() {
    // The exit has to come first, as the modes are the program's to change until then. A failed
    // ASSERT here leaves this helper only; the calling test runs on.
    auto status = session->WaitExit();
    ASSERT_TRUE(status.has_value()) << "still running";
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    EXPECT_TRUE(SameModes(session->Modes(), before));
    EXPECT_EQ(session->FileFlags(), flagsBefore);
    EXPECT_TRUE(session->Screen().CursorVisible());
  }

  // Every cell as `expected` holds it; blanks by background only. A
  // blinking cell shows in its colours or as a blank, never with SGR 5: the
  // console blinks it.
  std::string Differences(const Screen& expected) const {
    std::string out;
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        Cell want = expected.At(r, c);
        Cell got;
        if (!session->Screen().AsCell(r, c, got)) {
          out += "row " + std::to_string(r) + " col " + std::to_string(c) + ": not a cp437 glyph\n";
          continue;
        }
        // Hidden, it is a blank: its foreground does not show, and is not
        // drawn again until the text shows.
        const bool hidden = want.blink && !got.blink && got.ch == ' ';
        if (want.blink && !got.blink) {
          got.blink = true;
          if (got.ch == ' ') got.ch = want.ch;
        }
        if (want.ch == ' ' || hidden) {
          got.fg = want.fg;
          got.blink = want.blink;
        }
        if (got != want && out.size() < 2000) {
          out += "row " + std::to_string(r) + " col " + std::to_string(c) + ": got '" +
                 std::string(1, static_cast<char>(got.ch)) + "' " + std::to_string(got.fg) +
                 " on " + std::to_string(got.bg) + (got.blink ? " blink" : "") + ", want '" +
                 std::string(1, static_cast<char>(want.ch)) + "' " + std::to_string(want.fg) +
                 " on " + std::to_string(want.bg) + (want.blink ? " blink" : "") + "\n";
        }
      }
    }
    return out;
  }

  // The first screen after Right: the frame one column on, the foreground 11.
  static Screen MovedRightScreen() {
    Screen moved = FirstKeyScreen();
    for (int c = 46; c <= 54; ++c) {
      moved.Set(12, c, Cell{});
      moved.Set(14, c, Cell{});
    }
    moved.Set(13, 46, Cell{});
    const char top[] = "\xd5\xcd\xcd\xcd\xb8", bottom[] = "\xd4\xcd\xcd\xcd\xbe";
    for (int i = 0; i < 5; ++i) {
      moved.Set(12, 50 + i, Cell{static_cast<std::uint8_t>(top[i])});
      moved.Set(14, 50 + i, Cell{static_cast<std::uint8_t>(bottom[i])});
    }
    moved.Set(13, 50, Cell{179});
    moved.Set(13, 54, Cell{179});
    auto lighten = [&moved](int row, int column) {
      Cell cell = moved.At(row, column);
      cell.fg = 11;
      moved.Set(row, column, cell);
    };
    for (int c = 30; c <= 49; ++c) lighten(3, c);
    for (int c = 9; c <= 23; ++c) lighten(22, c);
    for (int c = 53; c <= 67; ++c) lighten(22, c);
    moved.Set(22, 37, Cell{'1', 1, 7});
    return moved;
  }

  // The cell at (row, column) blinks as the console draws it: `ch` in its
  // colours, then a blank in its background, then `ch` again, never with
  // SGR 5 (which some terminals do not draw, or hide).
  void ExpectBlinks(int row, int column, char32_t ch, int fg, int bg) {
    auto shown = [=](const Emulator& e) {
      EmulatedCell cell = e.At(row, column);
      return cell.ch == ch && cell.fg == fg && cell.bg == bg && !cell.blink;
    };
    auto hidden = [=](const Emulator& e) {
      EmulatedCell cell = e.At(row, column);
      return cell.ch == U' ' && cell.bg == bg && !cell.blink;
    };
    EXPECT_TRUE(session->WaitFor(shown)) << row << "," << column;
    EXPECT_TRUE(session->WaitFor(hidden)) << row << "," << column;
    EXPECT_TRUE(session->WaitFor(shown)) << row << "," << column;
  }

  std::optional<PtySession> session;
  termios before{};
  int flagsBefore = 0;
};

TEST_F(EndToEnd, ConsoleDrawsCharactersColoursAndBlink) {
  Launch({CONSOLE_CHECK_BINARY, "ask"});
  ASSERT_TRUE(session->WaitFor(Shows(10, 1, "Answer? ")));
  const Emulator& screen = session->Screen();
  for (int fg = 0; fg < 16; ++fg) {
    EmulatedCell cell = screen.At(2, 1 + fg * 5);
    EXPECT_EQ(cell.ch, U'C');
    EXPECT_EQ(cell.fg, fg);
    EXPECT_EQ(cell.bg, fg % 8 == 0 ? 7 : 0);
    EXPECT_FALSE(cell.blink);
  }
  ExpectBlinks(4, 1, U'B', 4, 3);
  EXPECT_EQ(screen.At(6, 10).ch, U'\u2552');
  EXPECT_EQ(screen.At(6, 11).ch, U'\u2550');
  EXPECT_EQ(screen.At(6, 14).ch, U'\u2555');
  EXPECT_EQ(screen.At(7, 10).ch, U'\u2502');
  EXPECT_EQ(screen.At(8, 10).ch, U'\u2558');
  EXPECT_EQ(screen.At(8, 14).ch, U'\u255B');
  EXPECT_EQ(screen.At(6, 10).fg, 14);
  EXPECT_EQ(screen.At(6, 10).bg, 1);
  EXPECT_EQ(screen.RowText(25, 1, 10), "bottom row");
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.CursorRow(), 10);
  EXPECT_EQ(screen.CursorColumn(), 9);

  session->Send("hel");
  session->Send("\x1b[D\x1b[2~X\r");
  ExpectCleanEnd();
  // The prompt comes on a fresh row below the program's output, the bottom
  // row included: everything moved up one row for it.
  EXPECT_EQ(session->Screen().RowText(10, 1, 6), "[heXl]");
  EXPECT_EQ(session->Screen().RowText(24, 1, 10), "bottom row");
  EXPECT_EQ(session->Screen().CursorRow(), 25);
  EXPECT_EQ(session->Screen().CursorColumn(), 1);
}

TEST_F(EndToEnd, ScrollingKeepsTheBottomRow) {
  Launch({CONSOLE_CHECK_BINARY, "scroll"});
  ASSERT_TRUE(session->WaitFor(Shows(24, 1, "Answer? ")));
  const Emulator& screen = session->Screen();
  // Each of the three lines was written on row 24 and then scrolled: the first went up three times
  // to row 21, the last once to row 23. Row 25 takes no part in it.
  EXPECT_EQ(screen.RowText(21, 1, 6), "line 0");
  EXPECT_EQ(screen.RowText(23, 1, 6), "line 2");
  EXPECT_EQ(screen.RowText(25, 1, 10), "bottom row");
  EXPECT_EQ(screen.RowText(1, 1, 5), "Blink");  // row 4, moved up three rows
  session->Send("\r");
  ExpectCleanEnd();
}

TEST_F(EndToEnd, FatalErrorIsReportedAndWaitsForAKey) {
  Launch({CONSOLE_CHECK_BINARY, "fatal"});
  ASSERT_TRUE(session->WaitFor(Shows(13, 1, "Hit any key to return to system")));
  std::string report = session->Screen().RowText(11);
  // The row is compared up to the "a" of "address", 47 characters. The next check starts 12
  // characters after the start of that word, so the five characters following it may be anything.
  EXPECT_EQ(report.substr(0, 57).substr(0, 47), "Illegal function call in module console_check a");
  EXPECT_EQ(report.substr(report.find("address") + 12, 5), ":0004");
  session->Settle(milliseconds(300));  // after the pause, a key ends it
  session->Send("x");
  ExpectCleanEnd();
  // As every end: the prompt on a fresh row below the bottom row, one scroll.
  EXPECT_EQ(session->Screen().RowText(12, 1, 31), "Hit any key to return to system");
  EXPECT_EQ(session->Screen().CursorRow(), 25);
  EXPECT_EQ(session->Screen().CursorColumn(), 1);
}

TEST_F(EndToEnd, CtrlCInLineInputIsBreak) {
  Launch({CONSOLE_CHECK_BINARY, "ask"});
  ASSERT_TRUE(session->WaitFor(Shows(10, 1, "Answer? ")));
  session->Send("ab\x03");
  ASSERT_TRUE(session->WaitFor(Shows(11, 1, "Hit any key to return to system")));
  // The break text follows the typed "ab" directly, and the program still ends with status 0 after
  // the key.
  EXPECT_EQ(session->Screen().RowText(10, 1, 17), "Answer? ab*Break*");
  session->Settle(milliseconds(300));
  session->Send(" ");
  ExpectCleanEnd();
}

TEST_F(EndToEnd, ChooserFirstScreenAndAMove) {
  Launch({COLORDEMO_BINARY});
  ASSERT_TRUE(session->WaitFor(Shows(24, 58, " ENTER Selects ")));
  session->Settle();
  EXPECT_EQ(Differences(FirstKeyScreen()), "");
  EXPECT_FALSE(session->Screen().CursorVisible());

  session->Send("\x1b[C");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 11")));
  session->Settle();
  EXPECT_EQ(Differences(MovedRightScreen()), "");

  // Esc on its own, told from the start of a sequence by its timeout.
  session->Send("\x1b");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 10")));
  session->Settle();
  EXPECT_EQ(Differences(FirstKeyScreen()), "");
}

// Where no palette query is answered (mosh, an editor's terminal), the
// colours switch to the fixed 256-colour indexes and everything is drawn
// again. A move while the blinking sample is hidden: the sample follows the
// new colour once it shows.
TEST_F(EndToEnd, AMoveWhileTheSampleIsHiddenWhereNoPaletteQueryIsAnswered) {
  Launch({COLORDEMO_BINARY}, 25, 80, /*reportPalette=*/false);
  ASSERT_TRUE(session->WaitFor(Shows(24, 58, " ENTER Selects ")));
  auto sample = [](bool shown, int fg) {
    return [=](const Emulator& e) {
      EmulatedCell cell = e.At(22, 54);
      return cell.bg == 4 && !cell.blink && !cell.paletteColour &&
             (shown ? cell.ch == U'B' && cell.fg == fg : cell.ch == U' ');
    };
  };
  ASSERT_TRUE(session->WaitFor(sample(false, 10)));
  session->Send("\x1b[C");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 11")));
  EXPECT_EQ(Differences(MovedRightScreen()), "");
  ASSERT_TRUE(session->WaitFor(sample(true, 11)));
  EXPECT_EQ(Differences(MovedRightScreen()), "");
  ASSERT_TRUE(session->WaitFor(sample(false, 11)));
  EXPECT_EQ(Differences(MovedRightScreen()), "");
}

TEST_F(EndToEnd, BlinkStageResultScreenAndTheEnd) {
  Launch({COLORDEMO_BINARY});
  ASSERT_TRUE(session->WaitFor(Shows(24, 58, " ENTER Selects ")));
  session->Send("\r");
  ASSERT_TRUE(session->WaitFor(Shows(21, 6, "\xd5\xcd")));
  session->Send("\x1b[C");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 26")));
  EXPECT_EQ(session->Screen().RowText(21, 50, 51), "\xd5\xcd");
  EXPECT_EQ(session->Screen().RowText(24, 51, 56), " PgUp ");
  session->Send("\r");
  ASSERT_TRUE(session->WaitFor(Shows(3, 1, "Press a key...")));
  const std::string result = " Color Selection is: Foreground  26  Background  4  Attribute  90 ";
  ASSERT_TRUE(session->WaitFor(Shows(1, 1, result)));
  const Emulator& screen = session->Screen();
  EXPECT_EQ(screen.At(1, 67).bg, 0);
  ExpectBlinks(1, 2, U'C', 10, 4);
  session->Send("n");
  ASSERT_TRUE(session->WaitFor(Shows(2, 1, "Make Another Color Selection? n")));
  EXPECT_TRUE(session->Screen().CursorVisible());
  session->Send("\r");
  ExpectCleanEnd();
  EXPECT_EQ(session->Screen().RowText(2, 1, 31), "Make Another Color Selection? n");
  EXPECT_EQ(session->Screen().CursorRow(), 3);
  // Grey on black stays on view in the terminal's own default colours.
  EXPECT_EQ(session->Screen().At(2, 1).fg, -1);
  EXPECT_EQ(session->Screen().At(2, 1).bg, -1);
}

TEST_F(EndToEnd, BlinkingTextEndsOnViewInItsColours) {
  // Ended while the text is hidden: it comes back for good, without SGR 5,
  // which would leave it to the terminal.
  Launch({CONSOLE_CHECK_BINARY, "ask"});
  ASSERT_TRUE(session->WaitFor(Shows(10, 1, "Answer? ")));
  ASSERT_TRUE(session->WaitFor(Shows(4, 1, "     ")));
  session->Send("x\r");
  ExpectCleanEnd();
  int row = 1;
  while (row < kRows && session->Screen().RowText(row, 1, 5) != "Blink") ++row;
  EXPECT_EQ(session->Screen().RowText(row, 1, 5), "Blink");
  for (int c = 1; c <= 5; ++c) {
    EmulatedCell cell = session->Screen().At(row, c);
    EXPECT_FALSE(cell.blink) << c;
    EXPECT_EQ(cell.fg, 4) << c;
    EXPECT_EQ(cell.bg, 3) << c;
  }
}

// Whether the terminal was last asked for mouse reports, from what it was sent.
bool MouseOn(const std::string& out) {
  // The mouse can be switched on and off several times in one run, so the last request of each
  // kind decides. With no "on" at all the result is false.
  std::size_t on = out.rfind("\x1b[?1000h"), off = out.rfind("\x1b[?1000l");
  return on != std::string::npos && (off == std::string::npos || off < on);
}

TEST_F(EndToEnd, MouseReportsOnlyWhileTheChooserWaits) {
  Launch({COLORDEMO_BINARY});
  ASSERT_TRUE(session->WaitFor(Shows(24, 58, " ENTER Selects ")));
  EXPECT_TRUE(MouseOn(session->Output()));
  EXPECT_NE(session->Output().find("\x1b[?1006h"), std::string::npos) << "SGR encoding asked for";
  // The report gives the column before the row: a press and a release at column 20, row 9. That is
  // the middle of the sample whose frame has its top left corner at row 8, column 18.
  session->Send("\x1b[<0;20;9M\x1b[<0;20;9m");  // the sample of 3 on 2
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 3 ")));
  EXPECT_EQ(session->Screen().RowText(8, 18, 22), "\xd5\xcd\xcd\xcd\xb8");
  // Marks the end of the output so far, so that the search below covers only what follows and
  // would find a mouse report echoed to the screen.
  std::size_t shown = session->Output().size();
  session->Send("\x1b[<35;30;12M");             // motion: nothing to draw
  session->Send("\x1b[<0;20;9M\x1b[<0;20;9m");  // the framed one: select
  ASSERT_TRUE(session->WaitFor(Shows(21, 6, "\xd5\xcd")));
  EXPECT_EQ(session->Output().find("\x1b[<", shown), std::string::npos);
  session->Send("\r");
  ASSERT_TRUE(session->WaitFor(Shows(3, 1, "Press a key...")));
  EXPECT_FALSE(MouseOn(session->Output())) << "still on at the prompt";
  EXPECT_EQ(session->Screen().RowText(1, 22, 36), "Foreground  3  ");
}

TEST_F(EndToEnd, WithNoMouseTheChooserLeavesTheMouseAlone) {
  Launch({COLORDEMO_BINARY, "--no-mouse"});
  ASSERT_TRUE(session->WaitFor(Shows(24, 58, " ENTER Selects ")));
  // The click must be swallowed without effect: Right then leads from 10 to 11, where a click that
  // counted would have made it 3 and then 4.
  session->Send("\x1b[<0;20;9M\x1b[<0;20;9m\x1b[C");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 11")));
  EXPECT_EQ(session->Output().find("\x1b[?1000h"), std::string::npos);
}

TEST_F(EndToEnd, OnALargerTerminalTheScreenIsTheTopLeftCornerAndClearBlanksTheRest) {
  // The shell writes outside the 80 by 25 area first, so the blanks checked below prove a clear.
  // With exec the program replaces the shell and is itself the process whose exit is checked.
  std::string fill = "printf '\\033[3;85Hbeside\\033[28;1Hbelow\\033[5;1H'; exec ";
  Launch({"/bin/sh", "-c", fill + CONSOLE_CHECK_BINARY + " ask"}, 30, 100);
  ASSERT_TRUE(session->WaitFor(Shows(10, 1, "Answer? ")));
  const Emulator& screen = session->Screen();
  EXPECT_EQ(screen.RowText(3, 81, 100), std::string(20, ' '));
  EXPECT_EQ(screen.RowText(28, 1, 10), std::string(10, ' '));
  EXPECT_EQ(screen.RowText(25, 1, 10), "bottom row");
  session->Send("\r");
  ExpectCleanEnd();
  EXPECT_EQ(session->Screen().CursorRow(), 26);  // below the bottom row
}

TEST_F(EndToEnd, OnAKittyKeyboardTerminalShiftAloneEndsTheWait) {
  session.emplace(std::vector<std::string>{COLORDEMO_BINARY});
  session->ReportPalette();
  session->SpeakKittyKeyboard();
  before = session->ModesAtStart();
  flagsBefore = session->FileFlagsAtStart();
  ASSERT_TRUE(session->WaitFor(Shows(24, 58, " ENTER Selects ")));
  // The flags are pushed once the terminal's answer comes, which may be
  // after the first frame.
  ASSERT_TRUE(session->WaitFor([this](const Emulator&) {
    return session->Output().find("\x1b[>27u") != std::string::npos;
  }));
  session->Send("\x1b[C\x1b[1;1:3C");  // Right pressed and let go: one move
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 11")));
  session->Resize(26, 90);  // a repaint must not push the keyboard flags again
  session->Settle();
  session->Send("\x1b[13u\x1b[13;1:3u\x1b[13u\x1b[13;1:3u");
  ASSERT_TRUE(session->WaitFor(Shows(3, 1, "Press a key...")));
  session->Send("\x1b[57441;2u");  // Shift alone
  ASSERT_TRUE(session->WaitFor(Shows(2, 1, "Make Another Color Selection? ")));
  session->Send("\x1b[57441;1:3u\x1b[110;;110u");
  ASSERT_TRUE(session->WaitFor(Shows(2, 1, "Make Another Color Selection? n")));
  session->Send("\x1b[13u");
  ExpectCleanEnd();
  const std::string& out = session->Output();
  auto count = [&out](std::string_view what) {
    std::size_t n = 0;
    for (auto at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("\x1b[>27u"), 1u);
  EXPECT_EQ(count("\x1b[<u"), 1u);
  EXPECT_GT(out.rfind("\x1b[<u"), out.rfind("\x1b[>27u"));  // popped at the end
}

TEST_F(EndToEnd, TwentyFourRowsShowTheWholeChooser) {
  Launch({COLORDEMO_BINARY}, 24, 80);
  ASSERT_TRUE(session->WaitFor(Shows(24, 58, " ENTER Selects ")));
  session->Send("\x1b[C");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 11")));
  // Searches all the output since the start, so a notice shown briefly and then painted over would
  // be found too.
  EXPECT_EQ(session->Output().find("Please make"), std::string::npos);
  EXPECT_EQ(session->Screen().RowText(1, 24, 54), " TAMBORIX Color Selection Demo ");
  EXPECT_EQ(session->Screen().RowText(13, 50, 54), "\xb3Txt\xb3");
  // Only the fact that the program ends is checked after the signal, not its status, so
  // ExpectCleanEnd is not used.
  session->Signal(SIGTERM);
  ASSERT_TRUE(session->WaitExit().has_value());
  // The prompt's fresh row below the chooser took one scroll.
  EXPECT_EQ(session->Screen().RowText(23, 58, 72), " ENTER Selects ");
  EXPECT_EQ(session->Screen().CursorRow(), 24);
  EXPECT_EQ(session->Screen().CursorColumn(), 1);
  EXPECT_EQ(session->Screen().RowText(24), std::string(80, ' '));
}

TEST_F(EndToEnd, TwentyFourRowsShowTheNoticeWhileTheBottomRowIsUsedAndCtrlCQuits) {
  Launch({CONSOLE_CHECK_BINARY, "ask"}, 24, 80);  // it writes on row 25
  ASSERT_TRUE(session->WaitFor(Shows(3, 1, "and 25 rows high,")));
  EXPECT_EQ(session->Screen().RowText(4, 1, 24), "or press Ctrl+C to quit.");
  session->Send("\x03");
  ExpectCleanEnd();
  EXPECT_EQ(session->Screen().CursorRow(), 5);  // below the notice
  EXPECT_EQ(session->Screen().CursorColumn(), 1);
}

TEST_F(EndToEnd, ATerminalThatAnswersNoQueriesDoesNotStallTheStart) {
  // Output to the terminal but keys from a pipe: no queries are sent.
  Launch({"/bin/sh", "-c", std::string("printf '\\r\\r\\r' | ") + COLORDEMO_BINARY});
  // Two of the piped Enters make the choice; the third ends the key wait and answers the first
  // question with an empty line, which ends the demo. The shell passes on the status of the last
  // command in the pipe, the demo's.
  ExpectCleanEnd();
  EXPECT_EQ(session->Screen().RowText(2, 1, 30), "Make Another Color Selection? ");
}

TEST_F(EndToEnd, OnTheControllingTerminalStandardOutputStaysFreeForTheResult) {
  // Apart for each run: another copy of the tests may be running at once.
  std::string result =
      ::testing::TempDir() + "controlling_terminal_result_" + std::to_string(getpid());
  std::remove(result.c_str());
  // Standard input at its end and standard output in a file: the keys and
  // the screen must go through the terminal itself.
  Launch({"/bin/sh", "-c",
          std::string("exec ") + CONSOLE_CHECK_BINARY + " tty </dev/null >" + result});
  ASSERT_TRUE(session->WaitFor(Shows(10, 1, "Answer? ")));
  EXPECT_EQ(session->Screen().RowText(25, 1, 10), "bottom row");
  session->Send("abc\r");
  ExpectCleanEnd();
  std::ifstream file(result);
  std::stringstream text;
  text << file.rdbuf();
  std::remove(result.c_str());
  EXPECT_EQ(text.str(), "answer=abc\n");
}

TEST(ControllingTerminal, WithoutOneTheProgramSaysSoInOneLine) {
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // a new session has no controlling terminal
    dup2(err[1], 2);
    close(err[0]);
    execl(CONSOLE_CHECK_BINARY, CONSOLE_CHECK_BINARY, "tty", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves without running the exit handlers copied from the
    // test process, and 127 cannot be mistaken for the expected 2.
    _exit(127);
  }
  // The parent's copy of the write end has to go before the loop, or read would never report the
  // end of the pipe.
  close(err[1]);
  std::string message;
  char buffer[256];
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  close(err[0]);
  int status = 0;
  // Waiting comes after the pipe is drained, so the child cannot hang on a full pipe while the
  // parent waits for it.
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(message.find("console_check: no terminal to draw on: /dev/tty: "), 0u) << message;
  // The first newline is also the last character, so the message is exactly one line. The reason
  // after "/dev/tty: " is left open.
  EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
}

}  // namespace
}  // namespace colordemo::test_support
