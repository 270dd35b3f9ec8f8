// An in-memory terminal for tests: scripted input, captured output, and a
// clock of its own that only its waits move on, so no test sleeps or spins.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "console/terminal/terminal.h"

namespace colordemo {

class MemoryTerminal : public Terminal {
 public:
  // Thrown by a wait that no scripted input could ever end: the program is
  // idle, and a test can look at the screen it left. A program whose waits
  // end for blinking text counts as idle once it has read nothing for
  // kIdleAfter on this clock.
  struct Idle : std::logic_error {
    Idle() : std::logic_error("MemoryTerminal: waiting for input that the test never sends") {}
  };

  static constexpr std::chrono::seconds kIdleAfter{10};

  explicit MemoryTerminal(TerminalInfo info = {}) : info_(info) {}

  // Answer the start-up queries as a terminal would: the cursor at this
  // position, then `otherReplies`, then `readBack` (the answers to the
  // queries after our colours), then the attributes reply that ends them.
  void AnswerQueries(int row, int column, std::string otherReplies = {},
                     std::string readBack = {}) {
    answerRow_ = row;
    answerColumn_ = column;
    otherReplies_ = std::move(otherReplies);
    readBack_ = std::move(readBack);
  }
  // Answer as tmux does instead: each query in the order of the write, the
  // cursor at (row, column), a palette query only for an entry set (in
  // `palette`, ANSI numbers, or by the program since) and without the entry
  // number, every attributes request.
  void AnswerLikeTmux(int row, int column, std::map<int, std::string> palette) {
    answerRow_ = row;
    answerColumn_ = column;
    tmuxPalette_ = std::move(palette);
    likeTmux_ = true;
  }
  // Every answer comes twice, as from a terminal or link that duplicates:
  // the cursor's report and each attributes reply (the replies given to
  // AnswerQueries are sent as they are given).
  void AnswerEachTwice() { twice_ = true; }
  // The answers arrive `delay` after the write that asked, on this clock:
  // a slow link.
  void AnswerAfter(std::chrono::milliseconds delay) { answerDelay_ = delay; }

  // Input arrives in chunks, one chunk per read, as a real terminal sends it.
  void Type(std::string bytes) { input_.push_back({std::move(bytes), Arrival::kAtOnce}); }
  // A chunk typed only once the program is idle: it waits for input without
  // a time limit, or has read nothing for kIdleAfter.
  void TypeWhenIdle(std::string bytes) { input_.push_back({std::move(bytes), Arrival::kWhenIdle}); }
  // A chunk typed `delay` after the one before it was read (or after the
  // start): a person typing, with pauses between the keys.
  void TypeAfter(std::chrono::milliseconds delay, std::string bytes) {
    input_.push_back({std::move(bytes), Arrival::kAfterDelay, delay});
  }
  // A chunk typed the moment the program's next write reaches the screen:
  // a person answering what they have just seen.
  void TypeOnNextWrite(std::string bytes) {
    input_.push_back({std::move(bytes), Arrival::kOnWrite, {}, writes_});
  }
  // The window becomes rows × columns `delay` after the chunk before it was
  // read (or after the start), and the program is told as by SIGWINCH.
  void ResizeAfter(std::chrono::milliseconds delay, int rows, int columns) {
    input_.push_back({{}, Arrival::kAfterDelay, delay});
    input_.back().resize = std::pair{rows, columns};
  }
  // The terminal takes output at `bytesPerSecond` by its own clock, as over
  // a slow link with no buffer between: what it has not taken is pending.
  void TakeOutputAt(std::int64_t bytesPerSecond) { outputRate_ = bytesPerSecond; }
  // After the scripted input, reads see the end of input.
  void CloseInput() { closed_ = true; }
  void Interrupt() { events_.interrupt = true; }

  const std::string& Output() const { return output_; }
  // Typed bytes the program has not read yet.
  std::size_t Unread() const {
    std::size_t n = 0;
    for (const Chunk& chunk : input_) n += chunk.bytes.size();
    return n;
  }
  int Writes() const { return writes_; }
  // What a signal would write to show hidden blinking text again, and how
  // much of it the terminal takes.
  const std::string& Reveal() const { return reveal_; }
  void HoldRevealUpTo(std::size_t bytes) { revealCapacity_ = bytes; }
  // How much had been written when the program first waited without a time
  // limit, for a chunk typed when idle: it then awaited no answer.
  std::optional<std::size_t> OutputWhenIdle() const { return outputWhenIdle_; }
  bool Restored() const { return restored_; }

  TerminalInfo Info() const override { return info_; }
  void Write(std::string_view bytes) override;
  ReadStatus Read(std::string& into, std::size_t most) override;
  // Returns at once when input is there; otherwise moves the clock on to
  // the timeout or to the next scripted chunk, whichever comes first.
  void Wait(std::optional<std::chrono::milliseconds> timeout) override;
  bool OutputPending() const override { return Backlog() > 0; }
  // Moves the clock on to when the output is taken, or to the next scripted
  // chunk or the timeout if one comes first; never throws Idle.
  void WaitForOutput(std::optional<std::chrono::milliseconds> timeout) override;
  TerminalEvents TakeEvents() override;
  std::chrono::steady_clock::time_point Now() const override { return now_; }
  // No signals reach an in-memory terminal: the console hands it back itself.
  void SetModeSequences(std::string_view, std::string_view) override {}
  bool SetRevealSequence(std::string_view bytes) override {
    bool fits = bytes.size() <= revealCapacity_;
    reveal_ = fits ? bytes : std::string_view();
    return fits;
  }
  void RestoreModes() override { restored_ = true; }

 private:
  enum class Arrival { kAtOnce, kWhenIdle, kAfterDelay, kOnWrite, kAtTime };
  struct Chunk {
    std::string bytes;
    Arrival arrival;
    std::chrono::milliseconds delay{0};
    int writesBefore = 0;                            // kOnWrite: the writes made when it was queued
    std::chrono::steady_clock::time_point at{};      // kAtTime
    std::optional<std::pair<int, int>> resize = {};  // rows, columns; no bytes
  };
  bool FrontReady() const;
  // Bytes written that the terminal has not taken by now.
  std::int64_t Backlog() const;
  std::string AnswerLikeTmux(std::string_view bytes);

  TerminalInfo info_;
  std::deque<Chunk> input_;
  bool closed_ = false;
  TerminalEvents events_;
  std::string output_;
  int answerRow_ = 0;
  int answerColumn_ = 0;
  std::string otherReplies_;
  std::string readBack_;
  bool likeTmux_ = false;
  bool twice_ = false;
  std::map<int, std::string> tmuxPalette_;
  std::chrono::milliseconds answerDelay_{0};
  int writes_ = 0;
  bool restored_ = false;
  std::string reveal_;
  std::size_t revealCapacity_ = 8192;
  std::optional<std::size_t> outputWhenIdle_;
  std::int64_t outputRate_ = 0;  // 0: takes everything at once
  std::int64_t backlog_ = 0;     // as of backlogSince_
  std::chrono::steady_clock::time_point backlogSince_{};
  // Any fixed start will do; the console only ever looks at differences.
  std::chrono::steady_clock::time_point now_{std::chrono::hours{1}};
  std::chrono::steady_clock::time_point lastRead_ = now_;
};

}  // namespace colordemo
