// The keyboard queue: keystrokes in order of arrival until they are taken.
// Reuses its storage, so a steady stream of keys allocates nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "console/input/keys.h"

namespace colordemo {

class KeyQueue {
 public:
  bool Empty() const { return head_ == items_.size(); }
  std::size_t Size() const { return items_.size() - head_; }
  void Push(Keystroke keystroke) {
    // A queue that is never quite empty must not keep what it gave out.
    if (head_ >= 64 && head_ * 2 >= items_.size()) {
      items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    items_.push_back(std::move(keystroke));
  }
  Keystroke Pop() {
    Keystroke keystroke = std::move(items_[head_++]);
    if (Empty()) Clear();
    return keystroke;
  }
  void Clear() {
    items_.clear();
    head_ = 0;
  }

 private:
  std::vector<Keystroke> items_;
  std::size_t head_ = 0;
};

}  // namespace colordemo
