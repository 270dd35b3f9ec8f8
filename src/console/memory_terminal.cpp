#include "console/memory_terminal.h"

#include <stdexcept>

namespace colordemo {

void MemoryTerminal::Write(std::string_view bytes) {
  output_ += bytes;
  ++writes_;
}

ReadStatus MemoryTerminal::Read(std::string& into) {
  if (!input_.empty()) {
    into += input_.front();
    input_.pop_front();
    return ReadStatus::kData;
  }
  return closed_ ? ReadStatus::kClosed : ReadStatus::kNothing;
}

void MemoryTerminal::Wait(std::optional<std::chrono::milliseconds> timeout) {
  ++waits_;
  // Nothing could ever arrive: a test that waits here would hang for ever.
  if (!timeout && input_.empty() && !closed_ && !events_.interrupt) {
    throw std::logic_error("MemoryTerminal: waiting for input that the test never sends");
  }
}

TerminalEvents MemoryTerminal::TakeEvents() {
  TerminalEvents events = events_;
  events_ = {};
  return events;
}

}  // namespace colordemo
