// A mouse report as the console passes it on: which button did what, where,
// with which modifier keys. On its own so that the console operations can
// hand it out without the key decoder.
#pragma once

#include "console/screen/requires_cxx20.h"  // first: says so below C++20

namespace colordemo {

struct Mouse {
  enum class Button : unsigned char { kLeft, kMiddle, kRight, kWheelUp, kWheelDown, kNone };
  enum class Action : unsigned char { kPress, kRelease, kMotion };

  Button button = Button::kNone;
  Action action = Action::kPress;
  int row = 0;  // 1-based
  int column = 0;
  bool shift = false;
  bool alt = false;
  bool ctrl = false;

  bool operator==(const Mouse&) const = default;
};

}  // namespace colordemo
