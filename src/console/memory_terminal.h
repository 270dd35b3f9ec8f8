// An in-memory terminal for tests: scripted input, captured output.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>

#include "console/terminal.h"

namespace colordemo {

class MemoryTerminal : public Terminal {
 public:
  // Thrown by a wait that no scripted input could ever end: the program is
  // idle, and a test can look at the screen it left.
  struct Idle : std::logic_error {
    Idle() : std::logic_error("MemoryTerminal: waiting for input that the test never sends") {}
  };

  explicit MemoryTerminal(TerminalInfo info = {}) : info_(info) {}

  // Answer cursor position queries as a terminal would, with this position.
  void AnswerQueries(int row, int column) {
    answerRow_ = row;
    answerColumn_ = column;
  }

  // Input arrives in chunks, one chunk per read, as a real terminal sends it.
  void Type(std::string bytes) { input_.push_back({std::move(bytes), false}); }
  // A chunk typed only once the program waits for input without a time limit.
  void TypeWhenIdle(std::string bytes) { input_.push_back({std::move(bytes), true}); }
  // After the scripted input, reads see the end of input.
  void CloseInput() { closed_ = true; }
  void Interrupt() { events_.interrupt = true; }

  const std::string& Output() const { return output_; }
  int Writes() const { return writes_; }
  bool Restored() const { return restored_; }

  TerminalInfo Info() const override { return info_; }
  void Write(std::string_view bytes) override;
  ReadStatus Read(std::string& into) override;
  void Wait(std::optional<std::chrono::milliseconds> timeout) override;
  TerminalEvents TakeEvents() override;
  // No signals reach an in-memory terminal: the console hands it back itself.
  void SetModeSequences(std::string_view, std::string_view) override {}
  void RestoreModes() override { restored_ = true; }

 private:
  TerminalInfo info_;
  struct Chunk {
    std::string bytes;
    bool whenIdle;
  };
  std::deque<Chunk> input_;
  bool closed_ = false;
  TerminalEvents events_;
  std::string output_;
  int answerRow_ = 0;
  int answerColumn_ = 0;
  int writes_ = 0;
  bool restored_ = false;
};

}  // namespace colordemo
