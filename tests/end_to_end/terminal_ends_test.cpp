// Every way out of the program, and the interruptions it survives, leave
// the terminal as it was found: checked on the real program in a
// pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <thread>

#include "support/pty_session.h"

namespace colordemo::test_support {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

const auto kChooserReady = Shows(24, 58, " ENTER Selects ");

// Whether the terminal was last asked for mouse reports, from what it was sent.
bool MouseOn(const std::string& out) {
  std::size_t on = out.rfind("\x1b[?1000h"), off = out.rfind("\x1b[?1000l");
  return on != std::string::npos && (off == std::string::npos || off < on);
}

class TerminalEnds : public ::testing::Test {
 protected:
  void Launch(std::vector<std::string> argv = {COLORDEMO_BINARY}) {
    session.emplace(std::move(argv));
    before = session->ModesAtStart();
    flagsBefore = session->FileFlagsAtStart();
  }

  // The modes as found, and the shell's prompt at the start of
  // `promptRow`, below what the program drew.
  void ExpectRestored(int promptRow) {
    EXPECT_FALSE(MouseOn(session->Output())) << "mouse reports left on";
    EXPECT_TRUE(SameModes(session->Modes(), before));
    EXPECT_EQ(session->FileFlags(), flagsBefore);
    EXPECT_TRUE(session->Screen().CursorVisible());
    const std::string& out = session->Output();
    // The emulator reports no colours: each that was set is reset alone.
    std::string reset = "\x1b[r\x1b[0m";
    for (int n = 0; n < 16; ++n) reset += "\x1b]104;" + std::to_string(n) + "\a";
    EXPECT_NE(out.rfind(reset), std::string::npos) << "no reset of scroll region and colours";
    EXPECT_EQ(session->Screen().CursorRow(), promptRow);
    EXPECT_EQ(session->Screen().CursorColumn(), 1);
  }

  std::optional<PtySession> session;
  termios before{};
  int flagsBefore = 0;
};

class Signals : public TerminalEnds, public ::testing::WithParamInterface<int> {};

TEST_P(Signals, RestoreTheTerminalAndDieByTheSameSignal) {
  Launch();
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  ASSERT_TRUE(MouseOn(session->Output()));
  session->Signal(GetParam());
  auto status = session->WaitExit(milliseconds(5000));
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->code, GetParam());
  ExpectRestored(25);  // below the chooser, which stays on view
  EXPECT_TRUE(kChooserReady(session->Screen()));
  // The prompt's row, below what was drawn, is the terminal's own again,
  // not the palette black of the first clear.
  for (int column : {1, 40, 80}) {
    EXPECT_EQ(session->Screen().At(25, column).bg, -1) << column;
    EXPECT_EQ(session->Screen().At(25, column).fg, -1) << column;
  }
}

// Every signal whose default action ends the process.
INSTANTIATE_TEST_SUITE_P(Each, Signals,
                         ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGILL,
                                           SIGFPE, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                           SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS, SIGTRAP, SIGIO,
                                           SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 7, SIGRTMAX),
                         [](const auto& test) {
                           const char* name = sigabbrev_np(test.param);
                           return name ? std::string(name)
                                       : "RT" + std::to_string(test.param - SIGRTMIN);
                         });

// Whether the process is stopped, waiting up to `timeout` for it.
bool BecomesStopped(pid_t pid, milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  do {
    if (FILE* f = std::fopen(path, "r")) {
      char state = '?';
      int matched = std::fscanf(f, "%*d (%*[^)]) %c", &state);
      std::fclose(f);
      if (matched == 1 && (state == 'T' || state == 't')) return true;
    }
    std::this_thread::sleep_for(milliseconds(5));
  } while (Clock::now() < deadline);
  return false;
}

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A terminal that does not read (flow control, a stalled link) must not
// keep a signal from ending or stopping the program: the modes come back
// at once, the output bytes as far as they can.
class StalledOutput : public TerminalEnds, public ::testing::WithParamInterface<int> {};

TEST_P(StalledOutput, ASignalStillEndsTheProgramWithTheModesRestored) {
  Launch();
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  session->Settle();
  session->StopOutput();
  session->Signal(GetParam());
  auto status = session->WaitExit(milliseconds(5000));
  bool modesBack = SameModes(session->Modes(), before);
  int flags = session->FileFlags();
  session->StartOutput();
  ASSERT_TRUE(status.has_value()) << "still running while the output is stopped";
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->code, GetParam());
  EXPECT_TRUE(modesBack);
  EXPECT_EQ(flags, flagsBefore);
}

INSTANTIATE_TEST_SUITE_P(Each, StalledOutput, ::testing::Values(SIGTERM, SIGHUP, SIGUSR1),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

// Ctrl+C and an interrupt end the chooser as a signal that ends the program
// does, however the terminal takes output: within the same budget.
TEST_F(TerminalEnds, AnInterruptEndsPickWhileTheTerminalDoesNotRead) {
  const struct {
    const char* how;
    bool inlineDraw;
    bool typed;  // Ctrl+C typed, else SIGINT
  } cases[] = {
      {"SIGINT", false, false},
      {"Ctrl+C", false, true},
      {"SIGINT, inline", true, false},
      {"Ctrl+C, inline", true, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {COLORDEMO_BINARY, "pick"};
    if (c.inlineDraw) argv.push_back("--inline");
    Launch(argv);
    ASSERT_TRUE(session->WaitFor(kChooserReady)) << c.how;
    session->Settle();
    session->StopOutput();
    std::string keys;
    for (int i = 0; i < 500; ++i) keys += i % 2 ? "\x1b[C" : "\x1b[B";
    const std::uint64_t readBefore = session->BytesRead();
    session->Send(keys);
    // The program reads the burst while its frames wait. An empty queue
    // alone says nothing: the keys may not have reached it yet.
    auto burstRead = [&] {
      return session->BytesRead() - readBefore >= keys.size() && session->InputQueued() == 0;
    };
    auto deadline = Clock::now() + milliseconds(10000);
    while (!burstRead() && Clock::now() < deadline) {
      std::this_thread::sleep_for(milliseconds(5));
    }
    ASSERT_TRUE(burstRead()) << c.how << ": " << session->BytesRead() - readBefore
                             << " bytes read, " << session->InputQueued() << " queued";
    if (c.typed) {
      session->Send("\x03");
    } else {
      session->Signal(SIGINT);
    }
    auto status = session->WaitExit(milliseconds(5000));
    bool modesBack = SameModes(session->Modes(), before);
    session->StartOutput();
    ASSERT_TRUE(status.has_value()) << c.how << ": still running while the output is stopped";
    EXPECT_TRUE(status->exited) << c.how;
    EXPECT_EQ(status->code, 130) << c.how;
    EXPECT_TRUE(modesBack) << c.how;
    session.reset();
  }
}

TEST_F(TerminalEnds, ASuspendWhileTheOutputIsStoppedStillStopsWithTheModesRestored) {
  session.emplace(std::vector<std::string>{COLORDEMO_BINARY}, 25, 80, /*asJob=*/true);
  before = session->ModesAtStart();
  flagsBefore = session->FileFlagsAtStart();
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  session->Settle();
  pid_t program = session->JobPid();
  ASSERT_GT(program, 0);
  session->StopOutput();
  kill(program, SIGTSTP);
  bool stopped = BecomesStopped(program, milliseconds(5000));
  bool modesBack = SameModes(session->Modes(), before);
  session->StartOutput();
  EXPECT_TRUE(stopped) << "not stopped while the output is stopped";
  EXPECT_TRUE(modesBack);
  EXPECT_EQ(session->FileFlags(), flagsBefore);
}

TEST_F(TerminalEnds, SignalsIgnoredAtTheStartStayIgnored) {
  Launch({"/bin/sh", "-c", std::string("trap '' TSTP USR1 ALRM; exec ") + COLORDEMO_BINARY});
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  session->Settle();
  std::size_t shown = session->Output().size();
  for (int sig : {SIGTSTP, SIGUSR1, SIGALRM}) session->Signal(sig);
  session->Send("\x1b[C");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 11")));  // still running, still raw
  EXPECT_FALSE(session->Modes().c_lflag & ICANON);
  EXPECT_EQ(session->Output().find("\x1b]104", shown), std::string::npos)
      << "the terminal was handed back";
}

// Back-to-back stops and continues, each able to land in the middle of
// another's hand-back or take-over, then an end while nobody reads.
TEST_F(TerminalEnds, AStormOfSuspendsLeavesTheTerminalExactlyAsFound) {
  session.emplace(std::vector<std::string>{COLORDEMO_BINARY}, 25, 80, /*asJob=*/true);
  session->SpeakKittyKeyboard();
  before = session->ModesAtStart();
  flagsBefore = session->FileFlagsAtStart();
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  pid_t program = session->JobPid();
  ASSERT_GT(program, 0);
  for (int i = 0; i < 300; ++i) {
    kill(program, SIGTSTP);
    kill(program, SIGCONT);
    if (i % 16 == 0) session->Settle(milliseconds(1));
  }
  // A continue from outside leaves it in the background, the shell in
  // front: "fg" until it runs in front with the terminal raw again.
  auto inFront = [&] {
    return !BecomesStopped(program, milliseconds(0)) && session->ForegroundGroup() == program &&
           !(session->Modes().c_lflag & ICANON);
  };
  auto deadline = Clock::now() + std::chrono::seconds(10);
  while (!inFront() && Clock::now() < deadline) {
    session->Signal(SIGUSR1);
    session->Settle(milliseconds(50));
  }
  ASSERT_TRUE(inFront());
  session->Send("\x1b[C");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 11")));  // raw and reading again
  session->Settle();
  session->StopOutput();
  kill(program, SIGTERM);
  // The end has begun while nobody reads: the modes come back first, the
  // bytes wait for the terminal within the end's budget.
  deadline = Clock::now() + std::chrono::seconds(5);
  while (!SameModes(session->Modes(), before) && Clock::now() < deadline) {
    std::this_thread::sleep_for(milliseconds(1));
  }
  session->StartOutput();
  auto status = session->WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->code, SIGTERM);
  EXPECT_TRUE(SameModes(session->Modes(), before));
  EXPECT_EQ(session->FileFlags(), flagsBefore);
  const std::string& out = session->Output();
  EXPECT_EQ(Count(out, "\x1b[>27u"), Count(out, "\x1b[<u")) << "keyboard flags pushes and pops";
  EXPECT_GT(out.rfind("\x1b[<u"), out.rfind("\x1b[>27u"));
}

// A closed standard descriptor is an end of input, never a place for the
// program's own descriptors.
class ClosedDescriptors : public TerminalEnds, public ::testing::WithParamInterface<const char*> {};

TEST_P(ClosedDescriptors, EndTheProgramWithTheTerminalAsFound) {
  Launch({"/bin/sh", "-c", std::string("exec ") + COLORDEMO_BINARY + " " + GetParam()});
  auto status = session->WaitExit(milliseconds(5000));
  ASSERT_TRUE(status.has_value()) << "still running with " << GetParam();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_TRUE(SameModes(session->Modes(), before));
  EXPECT_EQ(session->FileFlags(), flagsBefore);
}

INSTANTIATE_TEST_SUITE_P(Each, ClosedDescriptors,
                         ::testing::Values("0<&-", "0<&- 1>&-", "0<&- 1>&- 2>&-"),
                         [](const auto& test) {
                           std::string name = "Closes";  // the descriptors, e.g. Closes01
                           for (const char* c = test.param; *c; ++c) {
                             if (*c >= '0' && *c <= '2') name += *c;
                           }
                           return name;
                         });

TEST_F(TerminalEnds, OnTheControllingTerminalClosedStandardDescriptorsDoNotMatter) {
  Launch({"/bin/sh", "-c", std::string("exec ") + CONSOLE_CHECK_BINARY + " tty 0<&- 1>&- 2>&-"});
  ASSERT_TRUE(session->WaitFor(Shows(10, 1, "Answer? ")));
  session->Send("ok\r");
  auto status = session->WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_TRUE(SameModes(session->Modes(), before));
  // One row up: the prompt came on a fresh row below the bottom one.
  EXPECT_EQ(session->Screen().RowText(9, 1, 10), "Answer? ok");
  EXPECT_EQ(session->Screen().RowText(10, 1, 4), "[ok]");
  EXPECT_EQ(session->Screen().RowText(24, 1, 10), "bottom row");
  EXPECT_EQ(session->Screen().CursorRow(), 25);
}

TEST_F(TerminalEnds, SuspendGivesTheTerminalBackAndResumeRepaints) {
  session.emplace(std::vector<std::string>{COLORDEMO_BINARY}, 25, 80, /*asJob=*/true);
  before = session->ModesAtStart();
  flagsBefore = session->FileFlagsAtStart();
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  pid_t program = session->JobPid();
  ASSERT_GT(program, 0);
  session->Send("\x1b[C");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 11")));
  kill(program, SIGTSTP);
  session->Settle();
  ExpectRestored(25);
  session->WriteAsOtherProgram("\x1b[2J\x1b[Hshell output\r\n");
  std::size_t suspended = session->Output().size();
  session->Signal(SIGUSR1);  // fg
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  // Ours again on resume.
  EXPECT_NE(session->Output().find("\x1b]4;0;rgb:00/00/00\a", suspended), std::string::npos);
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 11")));
  EXPECT_TRUE(MouseOn(session->Output())) << "not asked for again on resume";
  EXPECT_EQ(session->Screen().RowText(13, 50, 54), "\xb3Txt\xb3");
  EXPECT_EQ(session->Screen().RowText(5, 7, 9), "Txt");
  EXPECT_EQ(session->Screen().RowText(1, 1, 12), std::string(12, ' '));
  EXPECT_FALSE(session->Modes().c_lflag & ICANON);  // raw again
  session->Send("\x1b[C");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 12")));
  kill(program, SIGTERM);
  auto status = session->WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, SIGTERM);
  ExpectRestored(25);
}

// The chooser's blinking sample, " Blinking Text " in light green on blue:
// its B in its colours, or blank while the console has it hidden.
bool SampleShown(const Emulator& e) {
  EmulatedCell cell = e.At(22, 54);
  return cell.ch == U'B' && cell.fg == 10 && cell.bg == 4 && !cell.blink;
}
bool SampleHidden(const Emulator& e) {
  EmulatedCell cell = e.At(22, 54);
  return cell.ch == U' ' && cell.bg == 4 && !cell.blink;
}

struct BlinkingEnd {
  std::string name;
  std::vector<std::string> argv;
  int signal;
};

void PrintTo(const BlinkingEnd& end, std::ostream* os) {
  *os << end.name;
}

class BlinkingEnds : public TerminalEnds, public ::testing::WithParamInterface<BlinkingEnd> {};

// Ended by a signal while the blinking text is hidden, the program leaves it
// on view in its colours, as a normal end does.
TEST_P(BlinkingEnds, LeaveBlinkingTextShown) {
  Launch(GetParam().argv);
  ASSERT_TRUE(session->WaitFor(Shows(22, 53, " Blinking Text ")));
  ASSERT_TRUE(session->WaitFor(SampleHidden));
  session->Signal(GetParam().signal);
  auto status = session->WaitExit(milliseconds(5000));
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(status->code, GetParam().signal);
  EXPECT_EQ(session->Screen().RowText(22, 53, 67), " Blinking Text ");
  EXPECT_TRUE(SampleShown(session->Screen()));
  EXPECT_TRUE(SameModes(session->Modes(), before));
}

INSTANTIATE_TEST_SUITE_P(Each, BlinkingEnds,
                         ::testing::Values(BlinkingEnd{"DemoTerm", {COLORDEMO_BINARY}, SIGTERM},
                                           BlinkingEnd{"DemoHup", {COLORDEMO_BINARY}, SIGHUP},
                                           BlinkingEnd{"DemoQuit", {COLORDEMO_BINARY}, SIGQUIT},
                                           BlinkingEnd{"InlinePickTerm",
                                                       {COLORDEMO_BINARY, "pick", "--inline",
                                                        "--blink", "--fg", "10", "--bg", "4"},
                                                       SIGTERM}),
                         [](const auto& test) { return test.param.name; });

TEST_F(TerminalEnds, BlinkingTextShowsWhileSuspendedAndBlinksAgainOnResume) {
  session.emplace(std::vector<std::string>{COLORDEMO_BINARY}, 25, 80, /*asJob=*/true);
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  pid_t program = session->JobPid();
  ASSERT_GT(program, 0);
  ASSERT_TRUE(session->WaitFor(SampleHidden));
  kill(program, SIGTSTP);
  ASSERT_TRUE(BecomesStopped(program, milliseconds(5000)));
  session->Settle();
  EXPECT_TRUE(SampleShown(session->Screen()));
  session->Signal(SIGUSR1);  // fg
  EXPECT_TRUE(session->WaitFor(SampleHidden));
  EXPECT_TRUE(session->WaitFor(SampleShown));
  kill(program, SIGTERM);
  ASSERT_TRUE(session->WaitExit().has_value());
}

TEST_F(TerminalEnds, ASmallWindowShowsANoticeAndDropsTheKeys) {
  Launch();
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  session->Resize(20, 60);
  ASSERT_TRUE(session->WaitFor(Shows(2, 1, "at least 80 columns wide")));
  EXPECT_EQ(session->Screen().RowText(4, 1, 24), "or press Ctrl+C to quit.");
  session->Send("\x1b[C");
  session->Send("\x1b[B");
  session->Settle();
  EXPECT_EQ(session->Screen().RowText(5, 7, 9), "   ");  // no garbled chooser
  session->Resize(25, 80);
  // Back as it was before the notice: the keys typed behind it moved nothing.
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 10")));
  ASSERT_TRUE(session->WaitFor(Shows(22, 46, " 4")));
  EXPECT_EQ(session->Screen().RowText(1, 24, 54), " TAMBORIX Color Selection Demo ");
  EXPECT_EQ(session->Screen().RowText(2, 1, 24), std::string(24, ' '));
  EXPECT_EQ(session->Screen().RowText(13, 47, 49), "Txt");
  EXPECT_EQ(session->Screen().At(12, 46).ch, U'\u2552');  // frame on 10 on 4
  session->Send("\x1b[C");
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 11")));
}

TEST_F(TerminalEnds, ATerminalThatStopsReadingLosesNoOutputAndNoKey) {
  Launch();
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  // 405 moves typed at once while nobody reads the screen: the program's
  // writes block when the terminal's buffer is full and go on later.
  std::string keys;
  for (int i = 0; i < 405; ++i) keys += "\x1b[C";
  session->Send(keys);
  std::this_thread::sleep_for(milliseconds(500));
  ASSERT_TRUE(session->WaitFor(Shows(22, 35, " 15")));  // (10 + 405) mod 16
  session->Settle();
  EXPECT_EQ(session->Screen().RowText(12, 66, 70), "\xd5\xcd\xcd\xcd\xb8");
  EXPECT_EQ(session->Screen().RowText(13, 66, 70), "\xb3Txt\xb3");
  EXPECT_EQ(session->Screen().RowText(12, 46, 50), "     ");
  session->Signal(SIGTERM);
  session->WaitExit();
  ExpectRestored(25);
}

TEST_F(TerminalEnds, AHangUpEndsTheProgramWithinASecond) {
  Launch();
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  session->HangUp();
  auto status = session->WaitExit(milliseconds(1000));
  ASSERT_TRUE(status.has_value()) << "still running after the hang-up";
  EXPECT_TRUE(!status->exited ? status->code == SIGHUP : status->code == 0);
}

TEST_F(TerminalEnds, AHangUpWithSigHupIgnoredEndsAtTheDeadTerminal) {
  Launch({"/bin/sh", "-c", std::string("trap '' HUP; exec ") + COLORDEMO_BINARY});
  ASSERT_TRUE(session->WaitFor(kChooserReady));
  session->HangUp();
  auto status = session->WaitExit(milliseconds(1000));
  ASSERT_TRUE(status.has_value()) << "still running after the hang-up";
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
}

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
  ASSERT_TRUE(session->WaitFor(Shows(2, 31, "y*Break*")));
  ASSERT_TRUE(session->WaitFor(Shows(3, 1, "Hit any key to return to system")));
  session->Settle(milliseconds(300));
  session->Send("k");
  auto status = session->WaitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  ExpectRestored(4);
}

}  // namespace
}  // namespace colordemo::test_support
