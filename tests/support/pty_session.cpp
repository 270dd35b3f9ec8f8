/*
 * Runs a child on the slave end of a pseudo-terminal and plays the terminal on the master end. The
 * slave stays open here too, to look at modes, flags and queued input and to write as another
 * program. Pump does all the reading: it records output, answers queries and feeds the emulator.
 * WaitFor, Settle and WaitExit loop round it, so the screen changes with output only while one of
 * them runs. The child is reaped once, by WaitExit or else by the destructor.
 */
#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace colordemo::test_support {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

PtySession::PtySession(std::vector<std::string> argv, int rows, int columns, bool asJob)
    : emulator_(rows, columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // Taken before the fork, so nothing the program changes can show in them.
  modesAtStart_ = Modes();
  flagsAtStart_ = FileFlags();
  pid_ = fork();
  if (pid_ == 0) {
    // A session leader without a terminal is what TIOCSCTTY needs to make the slave the
    // controlling terminal.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    close(master_);
    // A slave numbered 0 to 2 is itself one of the standard streams now and has to stay open.
    if (slave_ > 2) close(slave_);
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // the crash-signal tests dump no core
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    // The terminal is this pseudo-terminal, not the one the tests run in.
    for (const char* fact : {"COLORTERM", "TMUX", "STY", "ALACRITTY_WINDOW_ID"}) unsetenv(fact);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (asJob) RunAsJob(args.data());
    execv(args[0], args.data());
    // _exit skips the exit handlers and the buffered output copied from the test process.
    _exit(127);
  }
}

// Acts as a job-control shell would: the program runs in a process group
// of its own in the foreground, so that it can be stopped (a stop signal to
// an orphaned group is discarded). SIGUSR1 to this process is "fg".
void PtySession::RunAsJob(char** args) {
  // The job blocks on this pipe until its group is in the foreground, so the program never starts
  // in the background.
  int ready[2];
  if (pipe(ready) != 0) _exit(127);
  pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    char go;
    // With its own write end closed, the job reads end of file and exits if the shell dies first.
    close(ready[1]);
    if (read(ready[0], &go, 1) != 1) _exit(127);
    execv(args[0], args);
    _exit(127);
  }
  // Without this, tcsetpgrp from the background would stop the shell itself. It comes after the
  // fork because ignored and blocked signals would pass through execv to the program.
  signal(SIGTTOU, SIG_IGN);
  sigset_t fg;
  sigemptyset(&fg);
  sigaddset(&fg, SIGUSR1);
  // Blocked, SIGUSR1 stays pending for sigwait; its default action would kill the shell.
  sigprocmask(SIG_BLOCK, &fg, nullptr);
  setpgid(job, job);
  tcsetpgrp(0, job);
  close(ready[0]);
  [[maybe_unused]] ssize_t n = write(ready[1], "g", 1);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) != job) _exit(127);
    if (WIFSTOPPED(status)) {
      tcsetpgrp(0, getpgrp());
      int sig = 0;
      sigwait(&fg, &sig);
      // The terminal goes back before SIGCONT, so the resumed program finds itself in the
      // foreground.
      tcsetpgrp(0, job);
      kill(-job, SIGCONT);
      continue;
    }
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    // The shell dies of the job's signal, so WaitExit reports it as if the program were the direct
    // child. The _exit is for a signal that does not kill: 15 would give 143.
    signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
    _exit(128 + WTERMSIG(status));
  }
}

pid_t PtySession::JobPid() const {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", pid_, pid_);
  FILE* f = std::fopen(path, "r");
  if (!f) return -1;
  int child = -1;
  if (std::fscanf(f, "%d", &child) != 1) child = -1;
  std::fclose(f);
  return child;
}

PtySession::~PtySession() {
  // Once exit_ is set the child has been reaped and its pid may belong to another process.
  if (!exit_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void PtySession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Handles at most one read; false means a timeout, a failed read or a terminal already hung up.
bool PtySession::Pump(milliseconds timeout) {
  if (master_ < 0) return false;
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
  char buffer[8192];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(n));
  // The protocol's answer comes before the emulator's attributes reply.
  if (kitty_ && std::string_view(buffer, static_cast<std::size_t>(n)).find("\x1b[?u") !=
                    std::string_view::npos) {
    Send("\x1b[?0u");
  }
  for (std::string_view rest(buffer, static_cast<std::size_t>(n)); palette_;) {
    const std::size_t at = rest.find("\x1b]4;0;?");
    if (at == std::string_view::npos) break;
    Send("\x1b]4;0;rgb:0000/0000/0000\a");
    // Steps just past the start of this query, so that each one in the buffer gets its own answer.
    rest.remove_prefix(at + 1);
  }
  emulator_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  if (std::string replies = emulator_.TakeReplies(); !replies.empty()) Send(replies);
  return true;
}

bool PtySession::WaitFor(const std::function<bool(const Emulator&)>& condition,
                         milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  // The condition is tested before any reading and again after the last Pump, so a screen that
  // already fits returns true even with a zero timeout.
  while (!condition(emulator_)) {
    auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    Pump(std::min(left, milliseconds(50)));
  }
  return true;
}

void PtySession::Settle(milliseconds quiet) {
  while (Pump(quiet)) {
  }
}

std::optional<ExitStatus> PtySession::WaitExit(milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!exit_) {
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exit_ = WIFEXITED(status) ? ExitStatus{true, WEXITSTATUS(status)}
                                : ExitStatus{false, WTERMSIG(status)};
      break;
    }
    if (Clock::now() >= deadline) break;
    // Reading goes on while waiting, since a program blocked on a full terminal could never exit.
    // The sleep keeps the loop from spinning after HangUp, when Pump returns at once.
    if (!Pump(milliseconds(10))) std::this_thread::sleep_for(milliseconds(5));
  }
  // Collects what the program wrote just before it ended.
  Settle(milliseconds(20));
  return exit_;
}

void PtySession::WriteAsOtherProgram(std::string_view bytes) {
  [[maybe_unused]] ssize_t n = write(slave_, bytes.data(), bytes.size());
  Settle(milliseconds(50));
}

void PtySession::Signal(int sig) {
  kill(pid_, sig);
}

void PtySession::Resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The kernel sends SIGWINCH to the foreground group when the size changes; the emulator has to
  // follow to keep the same shape.
  ioctl(master_, TIOCSWINSZ, &size);
  emulator_.Resize(rows, columns);
}

void PtySession::HangUp() {
  close(master_);
  // Marks the end as closed for Pump and the destructor.
  master_ = -1;
}

termios PtySession::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

int PtySession::FileFlags() const {
  // These flags belong to the open file that fork and dup2 share, so a change the program makes on
  // its standard streams, such as O_NONBLOCK, shows here.
  return fcntl(slave_, F_GETFL);
}

void PtySession::StopOutput() {
  tcflow(slave_, TCOOFF);
}

void PtySession::StartOutput() {
  tcflow(slave_, TCOON);
}

std::size_t PtySession::InputQueued() const {
  int queued = 0;
  return ioctl(slave_, FIONREAD, &queued) == 0 && queued > 0 ? static_cast<std::size_t>(queued) : 0;
}

std::uint64_t PtySession::BytesRead() const {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/io", pid_);
  FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  unsigned long long count = 0;
  if (std::fscanf(f, "rchar: %llu", &count) != 1) count = 0;
  std::fclose(f);
  return count;
}

}  // namespace colordemo::test_support
