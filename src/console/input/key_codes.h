// The PC's key codes: a key string is one character code, or 0 and an
// extended code. The codes the program reads by name are named here.
#pragma once

namespace colordemo::key_codes {

// Character codes.
inline constexpr int kCtrlC = 3, kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;

// Extended codes.
inline constexpr int kShiftTab = 15;
inline constexpr int kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65;
inline constexpr int kF11 = 133;
inline constexpr int kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kKeypad5 = 76, kRight = 77,
                     kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;

// One number for both kinds, as the key table holds them: a character code
// stands for itself, extended code n for Ext(n).
constexpr int Ext(int code) {
  return 0x100 + code;
}

}  // namespace colordemo::key_codes
