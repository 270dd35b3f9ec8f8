#include "console/input/key_input.h"

#include <algorithm>

namespace colordemo {

void KeyInput::ExpectReplies(bool expect) {
  if (expect) options_.expectCursorReport = true;
  options_.awaitingReplies = expect;
}

void KeyInput::Feed(std::string_view bytes, TimePoint now) {
  if (!bytes.empty()) {
    pending_ += bytes;
    // More bytes keep a sequence open: the wait starts again.
    deadline_ = now + kEscTimeout;
  }
  Update(now);
}

void KeyInput::Update(TimePoint now) {
  if (deadline_ && now >= *deadline_) {
    settled_ = pending_.size();
    deadline_.reset();
  }
  Decode();
}

void KeyInput::EndOfInput() {
  ended_ = true;
  Decode();
}

void KeyInput::Interrupt() {
  Accept(Keystroke{KeyEvent::kBreak, {}});
}

std::optional<KeyInput::TimePoint> KeyInput::WakeAt() const {
  return deadline_;
}

std::vector<Keystroke> KeyInput::TakeReplies() {
  std::vector<Keystroke> replies;
  replies.swap(replies_);
  return replies;
}

void KeyInput::Decode() {
  std::size_t offset = 0;
  while (offset < pending_.size()) {
    // Settled bytes are decoded on their own: what came after them cannot
    // turn an Esc already decided into the start of a sequence.
    bool settled = offset < settled_;
    std::string_view rest = std::string_view(pending_).substr(offset);
    if (settled) rest = rest.substr(0, settled_ - offset);
    Decoded d = DecodeKey(rest, settled || ended_, options_);
    if (d.consumed == 0) break;
    // A string begun and not ended waits for its end however long it
    // takes, whole (within its cap): no timeout settles it.
    if (settled && !ended_ && d.cutOff == CutOff::kString &&
        offset + d.consumed == pending_.size() && d.consumed < kMaxStringLength) {
      settled_ = offset;
      break;
    }
    offset += d.consumed;
    options_.cutOff = d.cutOff;
    if (!d.skipped) Accept(std::move(d.keystroke));
  }
  pending_.erase(0, offset);
  settled_ -= std::min(settled_, offset);
  if (pending_.empty()) deadline_.reset();
}

void KeyInput::Accept(Keystroke keystroke) {
  switch (keystroke.event) {
    case KeyEvent::kReply:
      // A reply is never a key, however late it comes.
      if (keystroke.reply.kind == ReplyKind::kCursorPosition) options_.expectCursorReport = false;
      replies_.push_back(std::move(keystroke));
      return;
    case KeyEvent::kRelease:
      return;
    default:
      if (keystroke.IsKeyPress()) ++keyPresses_;
      queue_.Push(std::move(keystroke));
  }
}

}  // namespace colordemo
