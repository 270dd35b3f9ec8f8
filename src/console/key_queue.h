// The keyboard queue: keystrokes in order of arrival until they are taken.
// Reuses its storage, so a steady stream of keys allocates nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "console/keys.h"

namespace colordemo {

class KeyQueue {
 public:
  bool Empty() const { return head_ == items_.size(); }
  void Push(Keystroke keystroke) { items_.push_back(std::move(keystroke)); }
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
