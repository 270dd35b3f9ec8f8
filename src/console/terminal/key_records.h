// Windows console key records -> the bytes the key decoder takes. Pure: the
// caller copies the record's fields into a KeyRecord, so no Windows header
// is needed here and the table of cases runs everywhere.
//
// The record names the key by its PC scan code, which on the PC is what an
// extended key code is made from, so the keys are named by scan code (by
// virtual key where the console gives no scan code). Each key becomes the
// sequence the decoder already maps to the PC's code for the key and its
// modifiers: xterm's for cursor, editing and function keys, the kitty
// protocol's CSI code;mods u for the rest, so no lone ESC waits on a timeout.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

namespace colordemo {

// A KEY_EVENT_RECORD's fields.
struct KeyRecord {
  bool keyDown = true;
  std::uint16_t repeatCount = 1;
  std::uint16_t virtualKey = 0;
  std::uint16_t scanCode = 0;
  char16_t character = 0;  // a UTF-16 unit: a character beyond it comes in two records
  std::uint32_t controlKeys = 0;
};

// dwControlKeyState's bits.
namespace control_keys {
inline constexpr std::uint32_t kRightAlt = 0x01, kLeftAlt = 0x02, kRightCtrl = 0x04,
                               kLeftCtrl = 0x08, kShift = 0x10, kEnhanced = 0x100;
}  // namespace control_keys

class KeyRecordTranslator {
 public:
  // Appends the bytes of one record (none for a release or a held modifier
  // repeating, one key's bytes per repeat otherwise).
  void Translate(const KeyRecord& record, std::string& into);
  // The console lost the keyboard: the releases of keys held now will not
  // come, so their next press is a press again.
  void LostFocus() { held_.reset(); }

 private:
  void Press(const KeyRecord& record, std::string& into);
  void AppendCharacter(char32_t ch, std::string& into);

  std::bitset<256> held_;       // modifier keys down, by virtual key
  char16_t highSurrogate_ = 0;  // the first half of a character beyond the BMP
};

}  // namespace colordemo
