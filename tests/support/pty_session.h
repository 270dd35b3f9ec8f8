// Runs a program in a fresh pseudo-terminal and reads its screen back
// through the emulator, answering the emulator's replies to its queries.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/emulator.h"

namespace colordemo::test_support {

struct ExitStatus {
  bool exited = false;  // else killed by a signal
  int code = 0;         // exit code or signal number
};

class PtySession {
 public:
  // With `asJob` the program runs as a job of a small job-control shell, so
  // that it can be stopped; Pid() is then the shell's, JobPid() the program's.
  explicit PtySession(std::vector<std::string> argv, int rows = 25, int columns = 80,
                      bool asJob = false);

  // Answer as a terminal that speaks the kitty keyboard protocol.
  void SpeakKittyKeyboard() { kitty_ = true; }
  // Answer as a terminal that reports its palette and takes ours (libvterm
  // answers no palette query): palette entry 0, the PC's black already.
  void ReportPalette() { palette_ = true; }
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Send(std::string_view bytes);
  // Reads output until the condition holds; false if it does not within the timeout.
  bool WaitFor(const std::function<bool(const Emulator&)>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Reads output until none has come for `quiet`.
  void Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(150));
  std::optional<ExitStatus> WaitExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Output from some other program on the same terminal, a shell say.
  void WriteAsOtherProgram(std::string_view bytes);
  void Signal(int sig);
  void Resize(int rows, int columns);
  // Closes our side of the terminal: the program's terminal hangs up.
  void HangUp();

  // The terminal's modes as the program's side sees them.
  termios Modes() const;
  int FileFlags() const;
  // The same, taken before the program started.
  const termios& ModesAtStart() const { return modesAtStart_; }
  int FileFlagsAtStart() const { return flagsAtStart_; }
  // Flow control: while output is stopped, the program's writes wait.
  void StopOutput();
  void StartOutput();
  // Bytes sent that the program has not read yet. Sent bytes reach the
  // program's side a moment after Send returns: until then none is queued.
  std::size_t InputQueued() const;
  // Bytes the process started has read so far, from any descriptor.
  std::uint64_t BytesRead() const;
  pid_t Pid() const { return pid_; }
  pid_t JobPid() const;
  // The process group in front on the terminal.
  pid_t ForegroundGroup() const { return tcgetpgrp(master_); }
  const Emulator& Screen() const { return emulator_; }
  const std::string& Output() const { return output_; }

 private:
  bool Pump(std::chrono::milliseconds timeout);
  [[noreturn]] static void RunAsJob(char** args);

  int master_ = -1;
  int slave_ = -1;
  termios modesAtStart_{};
  int flagsAtStart_ = 0;
  pid_t pid_ = -1;
  std::optional<ExitStatus> exit_;
  Emulator emulator_;
  std::string output_;
  bool kitty_ = false;
  bool palette_ = false;
};

// Whether two sets of terminal modes are the same.
inline bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc);
}

// A condition for WaitFor: `text` stands at (row, column).
inline auto Shows(int row, int column, std::string_view text) {
  return [=](const Emulator& e) {
    return e.RowText(row, column, column + static_cast<int>(text.size()) - 1) == text;
  };
}

}  // namespace colordemo::test_support
