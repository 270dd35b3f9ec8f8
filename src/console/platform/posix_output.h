// The main program's output to a terminal that may stop reading: it waits
// for room as long as the terminal takes, unless the user interrupts. An
// interrupt (the signal, or Ctrl+C typed, which raw input reads as a byte)
// gives the output the signal handlers' budget, so that the program ends
// as promptly as a signal ends it; past the budget, what does not fit is
// dropped until the terminal takes a whole write again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace colordemo::posix {

class TerminalOutput {
 public:
  enum class Result {
    kWritten,  // every byte
    kDropped,  // the terminal did not take the rest within an interrupt's budget
    kGone,     // nobody reads any more
  };

  // Writes to gState.outFd. Input that arrives while it waits is read into
  // Held(), so that a Ctrl+C typed meanwhile is seen.
  Result Write(std::string_view bytes);
  // Input read while a write waited, for the next read to take first.
  std::string& Held() { return held_; }
  // Notes the interrupt keys among bytes read from the terminal.
  static void NoteInput(std::string_view bytes);

 private:
  bool Wait();
  void HoldInput();

  std::string held_;
  std::int64_t deadline_ = -1;  // ms on the monotonic clock; -1: no interrupt
  bool dropping_ = false;       // the budget ran out: no more waiting for room
  bool inputClosed_ = false;    // during this write: its end is for the next read
};

}  // namespace colordemo::posix
