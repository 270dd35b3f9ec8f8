// The POSIX terminal's process-wide state and its signal handlers: what a
// handler needs is prepared in advance, and the take-over and hand-back are
// atomic against every handled signal. Used by posix_terminal.cpp only.
#pragma once

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <string_view>

namespace colordemo::posix {

// Who has the terminal. Changed only with every handled signal blocked, so
// no handler ever sees a hand-back or take-over half done.
enum TerminalOwner : sig_atomic_t {
  kOurs,       // raw input, our output modes
  kSuspended,  // given back for a stop; taken again when continued in front
  kGivenBack,  // for good
};

// A handler's output gives up after this long, so that a terminal that does
// not read cannot keep a signal from ending or stopping the program.
constexpr int kHandlerWriteBudgetMs = 300;

// Everything the signal handlers need, prepared in advance: they may only
// make async-signal-safe calls.
struct SignalState {
  int inFd = STDIN_FILENO;
  int outFd = STDOUT_FILENO;
  int ownFd = -1;      // the controlling terminal when we opened it
  int ttyFd = -1;      // the input terminal whose modes we changed, or -1
  int controlFd = -1;  // the terminal to ask who is in the foreground, or -1
  termios found{};     // the user's modes, given back on every way out
  termios raw{};
  int savedInFlags = 0;
  int savedOutFlags = 0;
  char enter[2048] = {};
  std::size_t enterLength = 0;
  char leave[2048] = {};
  std::size_t leaveLength = 0;
  // Written before `leave` while blinking text is hidden: it shows the
  // text again. Apart from `leave`, so that it never cuts the modes short.
  char reveal[8192] = {};
  std::size_t revealLength = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile sig_atomic_t interrupt = 0;
  // Like `interrupt`, for the output (TerminalOutput), which clears it.
  volatile sig_atomic_t interruptSeen = 0;
  volatile sig_atomic_t repaint = 0;
  volatile sig_atomic_t hangUp = 0;
  volatile sig_atomic_t owner = kGivenBack;
};

// Blocks every signal for the life of the object: the main program's side
// of a take-over or hand-back.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &old_);
  }
  ~SignalsBlocked() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

extern SignalState gState;

termios MakeRaw(termios modes);
// Gives the terminal back: the input modes first, so that they never wait
// for output a stalled terminal does not take, then hidden blinking text
// shown and the output modes, each within a time budget, then the file
// flags as found. Signal-safe; called with every handled signal blocked.
void GiveBack(TerminalOwner to, int budgetMs);
// Saves the modes and file flags found, installs the handlers and switches
// to raw input, all with every handled signal blocked.
void TakeTerminal(bool inputIsTerminal, bool outputIsTerminal);
void InstallHandlers();
void RemoveHandlers();
// Our own descriptors stay off 0, 1 and 2, whatever is closed there.
int AboveStandard(int fd);
// A closed standard descriptor becomes /dev/null: input at its end, output
// to nowhere, and no later open lands there by chance.
void FillClosedStandardDescriptors();
void CopySequence(std::string_view bytes, char* buffer, std::size_t capacity, std::size_t& length);

}  // namespace colordemo::posix
