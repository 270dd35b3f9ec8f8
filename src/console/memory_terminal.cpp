#include "console/memory_terminal.h"

namespace colordemo {

void MemoryTerminal::Write(std::string_view bytes) {
  output_ += bytes;
  ++writes_;
  if (answerRow_ > 0 && bytes.find("\x1b[6n") != std::string_view::npos) {
    // The answer comes at once, ahead of keys not yet typed.
    std::string reply =
        "\x1b[" + std::to_string(answerRow_) + ";" + std::to_string(answerColumn_) + "R\x1b[?62c";
    auto at = input_.begin();
    while (at != input_.end() && !at->whenIdle) ++at;
    input_.insert(at, Chunk{std::move(reply), false});
  }
}

ReadStatus MemoryTerminal::Read(std::string& into) {
  if (!input_.empty()) {
    if (input_.front().whenIdle) return ReadStatus::kNothing;
    into += input_.front().bytes;
    input_.pop_front();
    return ReadStatus::kData;
  }
  return closed_ ? ReadStatus::kClosed : ReadStatus::kNothing;
}

void MemoryTerminal::Wait(std::optional<std::chrono::milliseconds> timeout) {
  if (!timeout && !input_.empty()) input_.front().whenIdle = false;
  // Nothing could ever arrive: a test that waits here would hang for ever.
  if (!timeout && input_.empty() && !closed_ && !events_.interrupt) {
    throw Idle();
  }
}

TerminalEvents MemoryTerminal::TakeEvents() {
  TerminalEvents events = events_;
  events_ = {};
  return events;
}

}  // namespace colordemo
