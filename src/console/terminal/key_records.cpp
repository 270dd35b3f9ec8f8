#include "console/terminal/key_records.h"

#include <string_view>

#include "console/screen/cp437.h"
#include "console/sequences/escape.h"

namespace colordemo {
namespace {

using namespace control_keys;

// Virtual keys the record names better than its scan code: the modifiers
// and locks, whose scan codes Pause and Ctrl+Break share.
enum VirtualKey : std::uint16_t {
  kVkCancel = 0x03,  // Ctrl+Break
  kVkShift = 0x10,
  kVkControl = 0x11,
  kVkMenu = 0x12,  // Alt
  kVkPause = 0x13,
  kVkCapital = 0x14,
  kVkLeftWin = 0x5B,
  kVkRightWin = 0x5C,
  kVkNumLock = 0x90,
  kVkScroll = 0x91,
  kVkLeftShift = 0xA0,
  kVkRightAlt = 0xA5,
};

// The kitty protocol's codes for keys that have no character.
constexpr int kKittyCapsLock = 57358, kKittyScrollLock = 57359, kKittyNumLock = 57360,
              kKittyPause = 57362, kKittyMenu = 57363, kKittyShift = 57441, kKittyCtrl = 57442,
              kKittyAlt = 57443, kKittySuper = 57444;

enum class Kind {
  kUnknown,    // a key the PC has no code for
  kCharacter,  // value: its character on a US keyboard
  kCursor,     // value: xterm's final byte (CSI X, CSI 1;m X)
  kFunction,   // F1-F4, value: the final byte (SS3 X, CSI 1;m X)
  kNumbered,   // value: the number of CSI n ~
  kKitty,      // value: the kitty code of CSI n u (Esc, Enter, Tab, Backspace)
};

struct Named {
  Kind kind = Kind::kUnknown;
  int value = 0;
};

constexpr bool IsKeypad(std::uint16_t scan) {
  return scan >= 0x47 && scan <= 0x53 && scan != 0x4A && scan != 0x4E;
}

// Scan code set 1, the PC's own. The keypad's cursor keys and the grey ones
// beside them share scan codes, the grey ones marked enhanced: both give the
// same key.
Named ByScanCode(std::uint16_t scan) {
  static constexpr std::string_view kRows[] = {
      "1234567890-=",  // 0x02
      "qwertyuiop[]",  // 0x10
      "asdfghjkl;'`",  // 0x1E
      "\\zxcvbnm,./",  // 0x2B
  };
  static constexpr std::uint16_t kRowStart[] = {0x02, 0x10, 0x1E, 0x2B};
  for (std::size_t row = 0; row < std::size(kRows); ++row) {
    if (scan >= kRowStart[row] && scan < kRowStart[row] + kRows[row].size()) {
      return {Kind::kCharacter, kRows[row][scan - kRowStart[row]]};
    }
  }
  switch (scan) {
    case 0x01:
      return {Kind::kKitty, 27};
    case 0x0E:
      return {Kind::kKitty, 127};
    case 0x0F:
      return {Kind::kKitty, 9};
    case 0x1C:
      return {Kind::kKitty, 13};
    case 0x39:
      return {Kind::kCharacter, ' '};
    case 0x3B:
      return {Kind::kFunction, 'P'};
    case 0x3C:
      return {Kind::kFunction, 'Q'};
    case 0x3D:
      return {Kind::kFunction, 'R'};
    case 0x3E:
      return {Kind::kFunction, 'S'};
    case 0x3F:
      return {Kind::kNumbered, 15};
    case 0x40:
      return {Kind::kNumbered, 17};
    case 0x41:
      return {Kind::kNumbered, 18};
    case 0x42:
      return {Kind::kNumbered, 19};
    case 0x43:
      return {Kind::kNumbered, 20};
    case 0x44:
      return {Kind::kNumbered, 21};
    case 0x47:
      return {Kind::kCursor, 'H'};
    case 0x48:
      return {Kind::kCursor, 'A'};
    case 0x49:
      return {Kind::kNumbered, 5};
    case 0x4B:
      return {Kind::kCursor, 'D'};
    case 0x4C:
      return {Kind::kCursor, 'E'};
    case 0x4D:
      return {Kind::kCursor, 'C'};
    case 0x4F:
      return {Kind::kCursor, 'F'};
    case 0x50:
      return {Kind::kCursor, 'B'};
    case 0x51:
      return {Kind::kNumbered, 6};
    case 0x52:
      return {Kind::kNumbered, 2};
    case 0x53:
      return {Kind::kNumbered, 3};
    case 0x57:
      return {Kind::kNumbered, 23};
    case 0x58:
      return {Kind::kNumbered, 24};
    default:
      return {};
  }
}

// For a record without a scan code.
Named ByVirtualKey(std::uint16_t vk) {
  if (vk >= 0x30 && vk <= 0x39) return {Kind::kCharacter, vk};
  if (vk >= 0x41 && vk <= 0x5A) return {Kind::kCharacter, vk - 'A' + 'a'};
  if (vk >= 0x70 && vk <= 0x7B) {  // F1-F12
    static constexpr int kNumbers[] = {0, 0, 0, 0, 15, 17, 18, 19, 20, 21, 23, 24};
    const int f = vk - 0x70;
    return f < 4 ? Named{Kind::kFunction, 'P' + f} : Named{Kind::kNumbered, kNumbers[f]};
  }
  switch (vk) {
    case 0x08:
      return {Kind::kKitty, 127};
    case 0x09:
      return {Kind::kKitty, 9};
    case 0x0C:
      return {Kind::kCursor, 'E'};  // keypad 5 without Num Lock
    case 0x0D:
      return {Kind::kKitty, 13};
    case 0x1B:
      return {Kind::kKitty, 27};
    case 0x20:
      return {Kind::kCharacter, ' '};
    case 0x21:
      return {Kind::kNumbered, 5};
    case 0x22:
      return {Kind::kNumbered, 6};
    case 0x23:
      return {Kind::kCursor, 'F'};
    case 0x24:
      return {Kind::kCursor, 'H'};
    case 0x25:
      return {Kind::kCursor, 'D'};
    case 0x26:
      return {Kind::kCursor, 'A'};
    case 0x27:
      return {Kind::kCursor, 'C'};
    case 0x28:
      return {Kind::kCursor, 'B'};
    case 0x2D:
      return {Kind::kNumbered, 2};
    case 0x2E:
      return {Kind::kNumbered, 3};
    default:
      return {};
  }
}

// The kitty code of a modifier or lock key pressed alone; 0 for other keys.
int ModifierCode(std::uint16_t vk) {
  switch (vk) {
    case kVkShift:
      return kKittyShift;
    case kVkControl:
      return kKittyCtrl;
    case kVkMenu:
      return kKittyAlt;
    case kVkCapital:
      return kKittyCapsLock;
    case kVkNumLock:
      return kKittyNumLock;
    case kVkScroll:
      return kKittyScrollLock;
    case kVkLeftWin:
    case kVkRightWin:
      return kKittySuper;
    default:
      break;
  }
  if (vk >= kVkLeftShift && vk <= kVkRightAlt) {  // left and right Shift, Ctrl, Alt
    static constexpr int kCodes[] = {kKittyShift, kKittyCtrl, kKittyAlt};
    return kCodes[(vk - kVkLeftShift) / 2];
  }
  return 0;
}

// The character a Ctrl+key control character was typed from, so Ctrl
// follows the keyboard layout as Alt (the scan code) does not.
char ControlBase(char16_t control) {
  if (control >= 1 && control <= 26) return static_cast<char>('a' + control - 1);
  switch (control) {
    case 0x1B:
      return '[';
    case 0x1C:
      return '\\';
    case 0x1D:
      return ']';
    case 0x1E:
      return '6';
    case 0x1F:
      return '-';
    default:
      return 0;
  }
}

// CSI n ; m final, with the parameters left out that are their defaults.
void AppendCsi(std::string& into, int number, int modifiers, char final) {
  into += kCsi;
  if (number != 1 || modifiers != 1) AppendNumber(into, number);
  if (modifiers != 1) {
    into += ';';
    AppendNumber(into, modifiers);
  }
  into += final;
}

}  // namespace

void KeyRecordTranslator::Translate(const KeyRecord& record, std::string& into) {
  const std::uint16_t vk = record.virtualKey;
  if (!record.keyDown) {
    if (vk < held_.size()) held_.reset(vk);
    // A character typed as Alt and keypad digits arrives with Alt's release.
    if (vk == kVkMenu && record.character != 0) AppendCharacter(record.character, into);
    return;
  }
  if (const int code = ModifierCode(vk)) {
    if (held_.test(vk)) return;  // held down: a repeat, not a press
    held_.set(vk);
    AppendCsi(into, code, 1, 'u');
    return;
  }
  const int repeats = record.repeatCount > 0 ? record.repeatCount : 1;
  for (int i = 0; i < repeats; ++i) Press(record, into);
}

void KeyRecordTranslator::Press(const KeyRecord& record, std::string& into) {
  const std::uint32_t keys = record.controlKeys;
  const bool shift = keys & kShift;
  const bool alt = keys & (kLeftAlt | kRightAlt);
  const bool ctrl = keys & (kLeftCtrl | kRightCtrl);
  const int modifiers = 1 + (shift ? 1 : 0) + (alt ? 2 : 0) + (ctrl ? 4 : 0);
  const char16_t ch = record.character;

  if (record.virtualKey == kVkCancel) return AppendCsi(into, kKittyPause, 5, 'u');  // Ctrl+Break
  if (record.virtualKey == kVkPause) return AppendCsi(into, kKittyPause, modifiers, 'u');

  const bool enhanced = keys & kEnhanced;
  if (record.scanCode != 0 && IsKeypad(record.scanCode) && !enhanced) {
    if (alt && !ctrl) return;  // Alt and keypad digits: a character in the making
    if (ch != 0) return AppendCharacter(ch, into);  // Num Lock on: a digit or the point
  }
  Named key = record.scanCode != 0 ? ByScanCode(record.scanCode) : Named{};
  if (key.kind == Kind::kUnknown) key = ByVirtualKey(record.virtualKey);
  // The keypad's Enter and / share the main keys' scan codes.
  if (enhanced && record.scanCode == 0x35) key = {Kind::kCharacter, '/'};

  switch (key.kind) {
    case Kind::kCursor:
      return AppendCsi(into, 1, modifiers, static_cast<char>(key.value));
    case Kind::kFunction:
      if (modifiers == 1) {
        into += kSs3;
        into += static_cast<char>(key.value);
        return;
      }
      return AppendCsi(into, 1, modifiers, static_cast<char>(key.value));
    case Kind::kNumbered:
      return AppendCsi(into, key.value, modifiers, '~');
    case Kind::kKitty:
      if (modifiers == 1 && key.value != 27) {  // Esc goes as CSI 27 u: no wait for more
        into += static_cast<char>(key.value == 13 ? '\r' : key.value == 9 ? '\t' : 0x7F);
        return;
      }
      return AppendCsi(into, key.value, modifiers, 'u');
    case Kind::kCharacter:
    case Kind::kUnknown:
      break;
  }

  // AltGr (Ctrl and Alt together) types the layout's third characters.
  if (ch >= 0x20 && (!(ctrl || alt) || (ctrl && alt))) return AppendCharacter(ch, into);
  int base = key.kind == Kind::kCharacter ? key.value : 0;
  if (ctrl && !alt && ControlBase(ch) != 0) base = ControlBase(ch);
  if (base == 0 && ch >= 0x20) base = ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
  if (base == 0) {
    if (ch != 0) return AppendCharacter(ch, into);
    return AppendCsi(into, kKittyMenu, 1, 'u');  // a press with no PC code
  }
  AppendCsi(into, base, modifiers, 'u');
}

void KeyRecordTranslator::AppendCharacter(char32_t ch, std::string& into) {
  if (ch >= 0xD800 && ch <= 0xDBFF) {
    highSurrogate_ = static_cast<char16_t>(ch);
    return;
  }
  if (ch >= 0xDC00 && ch <= 0xDFFF) {
    if (highSurrogate_ == 0) return;
    ch = 0x10000 + ((static_cast<char32_t>(highSurrogate_) - 0xD800) << 10) + (ch - 0xDC00);
  }
  highSurrogate_ = 0;
  AppendUtf8(into, ch);
}

}  // namespace colordemo
