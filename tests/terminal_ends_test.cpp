// Every way out of the program, and the interruptions it survives, leave
// the terminal as it was found: checked on the real program in a
// pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "support/pty_session.h"

namespace colordemo::test_support {
namespace {

using std::chrono::milliseconds;

// The text is 15 characters long, so it covers columns 58 to 72.
const auto kChooserReady = Shows(24, 58, " ENTER Selects ");

class TerminalEnds : public ::testing::Test {
 protected:
  void Launch(std::vector<std::string> argv = {COLORDEMO_BINARY}) {
    session.emplace(std::move(argv));
    before = session->Modes();
    flagsBefore = session->FileFlags();
  }

  // Call it after Settle or WaitExit: cursor and reset are judged from output already pumped. The
  // three resets must stand together in this order.
  void ExpectRestored() {
    EXPECT_TRUE(SameModes(session->Modes(), before));
    EXPECT_EQ(session->FileFlags(), flagsBefore);
    EXPECT_TRUE(session->Screen().CursorVisible());
    const std::string& out = session->Output();
    std::size_t reset = out.rfind("\x1b[r\x1b[0m\x1b]104\x1b\\");
    EXPECT_NE(reset, std::string::npos) << "no reset of scroll region, colours and palette";
  }

  std::optional<PtySession> session;
  termios before{};
  int flagsBefore = 0;
};

class Signals : public TerminalEnds, public ::testing::WithParamInterface<int> {};

// WaitExit gives exited as false and the signal number as code, so a program that cleaned up and
// then called exit would fail here.
TEST_P(Signals, RestoreTheTerminalAndDieByTheSameSignal) {
  Launch();
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  session->Signal(GetParam());
  auto status = session->WaitExit(milliseconds(5000));
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->code, GetParam());
  ExpectRestored();
}

// The abbreviation names each case, so SIGTERM runs with the suffix TERM.
INSTANTIATE_TEST_SUITE_P(Each, Signals,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGILL,
                                           SIGFPE, SIGABRT),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

// Needs the job shell, because a stop signal is discarded for an orphaned process group. Session
// signals go to the shell, so the program is stopped and ended through its own pid.
TEST_F(TerminalEnds, SuspendGivesTheTerminalBackAndResumeRepaints) {
  session.emplace(std::vector<std::string>{COLORDEMO_BINARY}, 25, 80, /*asJob=*/true);
  before = session->Modes();
  flagsBefore = session->FileFlags();
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  pid_t program = session->JobPid();
  ASSERT_GT(program, 0);
  // Right arrow: the foreground colour goes from 10 to 11, a state that must outlive the stop.
  session->Send("\x1b[C");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 11")));
  kill(program, SIGTSTP);
  session->Settle();
  ExpectRestored();
  // Wipes the emulator's screen, so whatever the checks after the resume find must have been
  // painted anew.
  session->WriteAsOtherProgram("\x1b[2J\x1b[Hshell output\r\n");
  session->Signal(SIGUSR1);  // fg
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 11")));
  EXPECT_EQ(session->Screen().RowText(13, 50, 54), "\xb3Txt\xb3");
  EXPECT_EQ(session->Screen().RowText(5, 7, 9), "Txt");
  // "shell output" filled exactly these 12 columns; the repaint has to clear them.
  EXPECT_EQ(session->Screen().RowText(1, 1, 12), std::string(12, ' '));
  EXPECT_FALSE(session->Modes().c_lflag & ICANON);  // raw again
  session->Send("\x1b[C");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 12")));
  kill(program, SIGTERM);
  auto status = session->WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, SIGTERM);
  ExpectRestored();
}

// Keys sent while the notice is up must still move the selection: right takes 10 to 11, down takes
// the background to 5, and both show once the window is large again.
TEST_F(TerminalEnds, ASmallWindowShowsANoticeAndKeepsTheKeys) {
  Launch();
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  session->Resize(20, 60);
  ASSERT_TRUE(session->WaitFor(Shows(2, 1, "at least 80 columns wide")));
  session->Send("\x1b[C");
  session->Send("\x1b[B");
  session->Settle();
  EXPECT_EQ(session->Screen().RowText(5, 7, 9), "   ");  // no garbled chooser
  session->Resize(25, 80);
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 11")));
  ASSERT_TRUE(session->WaitFor(Shows(22, 46, " 5")));
  EXPECT_EQ(session->Screen().RowText(1, 24, 54), " TAMBORIX Color Selection Demo ");
  // The notice's 24 characters stood here, so blanks prove that it was removed.
  EXPECT_EQ(session->Screen().RowText(2, 1, 24), std::string(24, ' '));
  EXPECT_EQ(session->Screen().RowText(15, 51, 53), "Txt");
  // The frame's left edge is at column 6 + 4 x foreground: 46 for 10, 50 for 11, 66 for 15.
  EXPECT_EQ(session->Screen().At(14, 50).ch, U'\u2552');  // frame on 11 on 5
  session->Send("\x1b[C");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 12")));
}

TEST_F(TerminalEnds, ATerminalThatStopsReadingLosesNoOutputAndNoKey) {
  Launch();
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  // 405 moves typed at once while nobody reads the screen: the program's
  // writes block when the terminal's buffer is full and go on later.
  std::string keys;
  for (int i = 0; i < 405; ++i) keys += "\x1b[C";
  session->Send(keys);
  // Nothing pumps during this sleep, so the program's output piles up in the terminal.
  std::this_thread::sleep_for(milliseconds(500));
  // The label first reads 15 after only 5 moves, so this wait can end early. Settle then reads the
  // rest, and the frame checks below apply to the final position.
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 15")));  // (10 + 405) mod 16
  session->Settle();
  EXPECT_EQ(session->Screen().RowText(12, 66, 70), "\xd5\xcd\xcd\xcd\xb8");
  EXPECT_EQ(session->Screen().RowText(13, 66, 70), "\xb3Txt\xb3");
  EXPECT_EQ(session->Screen().RowText(12, 46, 50), "     ");
  session->Signal(SIGTERM);
  session->WaitExit();
  ExpectRestored();
}

// The program leads its session, so closing the master sends it SIGHUP. Dying by that signal and
// exiting with 0 both pass; the restore check is left out because no output can be read any more.
TEST_F(TerminalEnds, AHangUpEndsTheProgramWithinASecond) {
  Launch();
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  session->HangUp();
  auto status = session->WaitExit(milliseconds(1000));
  ASSERT_TRUE(status.has_value()) << "still running after the hang-up";
  EXPECT_TRUE(!status->exited ? status->code == SIGHUP : status->code == 0);
}

// An ignored signal stays ignored across exec, so the program starts with SIGHUP ignored and has
// to notice the dead terminal itself. The exec also keeps the pid, so WaitExit watches the program
// and not the shell.
TEST_F(TerminalEnds, AHangUpWithSigHupIgnoredEndsAtTheDeadTerminal) {
  Launch({"/bin/sh", "-c", std::string("trap '' HUP; exec ") + COLORDEMO_BINARY});
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  session->HangUp();
  auto status = session->WaitExit(milliseconds(1000));
  ASSERT_TRUE(status.has_value()) << "still running after the hang-up";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

// The same SIGINT has two outcomes: in the chooser the program carries on, at the prompt it
// cancels the line being typed. In neither case does the process die by it, hence the normal exit
// with 0 at the end.
TEST_F(TerminalEnds, AnInterruptFromOutsideIsIgnoredWhilePollingAndBreaksLineInput) {
  Launch();
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  session->Signal(SIGINT);
  session->Settle();
  session->Send("\x1b[C");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 11")));  // still running, still reading keys
  session->Send("\r\r");
  ASSERT_TRUE(session->WaitFor(Shows(3, 1, "Press a key...")));
  session->Send("y");
  ASSERT_TRUE(session->WaitFor(Shows(2, 1, "Make Another Color Selection? y")));
  session->Signal(SIGINT);
  // The typed y is the 31st character of the prompt line, so the break mark must follow it
  // directly.
  ASSERT_TRUE(session->WaitFor(Shows(2, 31, "y*Break*")));
  ASSERT_TRUE(session->WaitFor(Shows(3, 1, "Hit any key to return to system")));
  session->Settle(milliseconds(300));
  session->Send("k");
  auto status = session->WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  ExpectRestored();
}

}  // namespace
}  // namespace colordemo::test_support
