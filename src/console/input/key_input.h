// Key input as the bytes arrive: the bytes of a sequence not yet complete,
// the wait that tells a lone ESC from the start of a sequence, the keyboard
// queue and the count of key presses. Pure: the caller passes the time and
// says when the input has ended; terminal replies are set aside, not queued,
// whenever they come.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/input/key_queue.h"
#include "console/input/keys.h"

namespace colordemo {

class KeyInput {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // A terminal writes a key's whole sequence at once; a lone ESC that stays
  // alone this long is the Esc key.
  static constexpr std::chrono::milliseconds kEscTimeout{25};

  explicit KeyInput(DecodeOptions options = {}) : options_(options) {}

  // The start-up queries were sent (true), or their wait is over (false).
  // The cursor position query stays outstanding until its report comes:
  // until then CSI row;col R is that report, not F3. Replies are kept for
  // TakeReplies whenever they come.
  void ExpectReplies(bool expect);

  // Bytes that arrived at `now`.
  void Feed(std::string_view bytes, TimePoint now);
  // Settles what waiting has decided by `now`: a lone ESC is the Esc key.
  void Update(TimePoint now);
  // No more bytes will come: whatever is pending is complete as it stands.
  void EndOfInput();
  // Ctrl+Break from outside the byte stream (an interrupt signal).
  void Interrupt();

  // When Update must next be called; none while nothing waits on the clock.
  std::optional<TimePoint> WakeAt() const;
  bool InputEnded() const { return ended_; }
  // The input has ended and every byte of it is decoded.
  bool Exhausted() const { return ended_ && pending_.empty(); }

  // Keystrokes the queue holds at most from reads; input beyond them waits
  // outside the process, held back as flow control holds back a sender.
  static constexpr std::size_t kQueueLimit = 1024;
  // How many bytes may be read now: each byte gives at most one keystroke.
  std::size_t Room() const { return queue_.Size() < kQueueLimit ? kQueueLimit - queue_.Size() : 0; }

  bool Empty() const { return queue_.Empty(); }
  Keystroke Pop() { return queue_.Pop(); }
  void Clear() { queue_.Clear(); }
  // Key presses so far, whether or not they were taken from the queue.
  std::uint64_t KeyPresses() const { return keyPresses_; }

  // The replies read since the last call, oldest first.
  std::vector<Keystroke> TakeReplies();

 private:
  void Decode();
  void Accept(Keystroke keystroke);

  DecodeOptions options_;
  std::string pending_;      // bytes not yet decoded
  std::size_t settled_ = 0;  // leading pending bytes known to be all there is
  std::optional<TimePoint> deadline_;
  bool ended_ = false;
  KeyQueue queue_;
  std::uint64_t keyPresses_ = 0;
  std::vector<Keystroke> replies_;
};

}  // namespace colordemo
