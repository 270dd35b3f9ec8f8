// An in-memory terminal for tests: scripted input, captured output.
#pragma once

#include <deque>
#include <string>

#include "console/terminal.h"

namespace colordemo {

class MemoryTerminal : public Terminal {
 public:
  explicit MemoryTerminal(TerminalInfo info = {}) : info_(info) {}

  // Input arrives in chunks, one chunk per read, as a real terminal sends it.
  void Type(std::string bytes) { input_.push_back(std::move(bytes)); }
  // After the scripted input, reads see the end of input.
  void CloseInput() { closed_ = true; }
  void Interrupt() { events_.interrupt = true; }

  const std::string& Output() const { return output_; }
  int Writes() const { return writes_; }
  int Waits() const { return waits_; }
  bool Restored() const { return restored_; }
  const std::string& LeaveSequence() const { return leave_; }

  TerminalInfo Info() const override { return info_; }
  void Write(std::string_view bytes) override;
  ReadStatus Read(std::string& into) override;
  void Wait(std::optional<std::chrono::milliseconds> timeout) override;
  TerminalEvents TakeEvents() override;
  void SetModeSequences(std::string_view, std::string_view leave) override { leave_ = leave; }
  void RestoreModes() override { restored_ = true; }

 private:
  TerminalInfo info_;
  std::deque<std::string> input_;
  bool closed_ = false;
  TerminalEvents events_;
  std::string output_;
  std::string leave_;
  int writes_ = 0;
  int waits_ = 0;
  bool restored_ = false;
};

}  // namespace colordemo
