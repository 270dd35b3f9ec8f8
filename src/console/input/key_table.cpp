#include "console/input/key_table.h"

#include <array>
#include <iterator>

namespace colordemo::key_table {

namespace {

using namespace key_codes;

// Keys without a character code: PC extended codes plain, Shift, Ctrl, Alt.
constexpr Codes kUpKey{Ext(kUp), Ext(kUp), Ext(141), Ext(152)};
constexpr Codes kDownKey{Ext(kDown), Ext(kDown), Ext(145), Ext(160)};
constexpr Codes kRightKey{Ext(kRight), Ext(kRight), Ext(116), Ext(157)};
constexpr Codes kLeftKey{Ext(kLeft), Ext(kLeft), Ext(115), Ext(155)};
constexpr Codes kHomeKey{Ext(kHome), Ext(kHome), Ext(119), Ext(151)};
constexpr Codes kEndKey{Ext(kEnd), Ext(kEnd), Ext(117), Ext(159)};
constexpr Codes kPgUpKey{Ext(kPgUp), Ext(kPgUp), Ext(132), Ext(153)};
constexpr Codes kPgDnKey{Ext(kPgDn), Ext(kPgDn), Ext(118), Ext(161)};
constexpr Codes kInsKey{Ext(kIns), Ext(kIns), Ext(146), Ext(162)};
constexpr Codes kDelKey{Ext(kDel), Ext(kDel), Ext(147), Ext(163)};
constexpr Codes kKeypad5Key{Ext(kKeypad5), Ext(kKeypad5), Ext(143), kNone};
constexpr Codes kShiftTabKey{Ext(kShiftTab), Ext(kShiftTab), Ext(kShiftTab), Ext(165)};
constexpr Codes kF1Key{Ext(kF1), Ext(84), Ext(94), Ext(104)};
constexpr Codes kF2Key{Ext(kF2), Ext(85), Ext(95), Ext(105)};
constexpr Codes kF3Key{Ext(kF3), Ext(86), Ext(96), Ext(106)};
constexpr Codes kF4Key{Ext(kF4), Ext(87), Ext(97), Ext(107)};
constexpr Codes kF5Key{Ext(kF5), Ext(88), Ext(98), Ext(108)};
constexpr Codes kF6Key{Ext(kF6), Ext(89), Ext(99), Ext(109)};
constexpr Codes kF7Key{Ext(kF7), Ext(90), Ext(100), Ext(110)};
constexpr Codes kF11Key{Ext(kF11), Ext(135), Ext(137), Ext(139)};
constexpr Codes kModifierKey{kModifier, kModifier, kModifier, kModifier};
constexpr Codes kFixed(int code) {
  return {code, code, code, code};
}
// A character key: its text, Ctrl's character code, Alt's scan code.
constexpr Codes kChar(int ctrl, int alt) {
  return {kText, kText, ctrl, alt};
}
// A keypad character of the kitty protocol: Ctrl and Alt give nothing.
constexpr Codes kKeypadChar(int code) {
  return {code, code, kNone, kNone};
}

constexpr Introducer kCsi = Introducer::kCsi;
constexpr Introducer kSs3 = Introducer::kSs3;
constexpr Introducer kBoth = Introducer::kCsiOrSs3;
constexpr Introducer kLinux = Introducer::kLinuxFunction;
constexpr int kAny = kAnyNumber;

// The first row that fits wins: a single key before the range around it.
constexpr Row kRows[] = {
    // Cursor and editing keys by letter: CSI in xterm's normal cursor mode
    // and from most terminals, SS3 in application mode (xterm, VT100). xterm
    // adds modifiers as CSI 1;m X (some terminals drop the 1, or put m after
    // SS3).
    {kBoth, kAny, kAny, 'A', kUpKey, 0},
    {kBoth, kAny, kAny, 'B', kDownKey, 0},
    {kBoth, kAny, kAny, 'C', kRightKey, 0},
    {kBoth, kAny, kAny, 'D', kLeftKey, 0},
    {kBoth, kAny, kAny, 'H', kHomeKey, 0},
    {kBoth, kAny, kAny, 'F', kEndKey, 0},
    {kBoth, kAny, kAny, 'E', kKeypad5Key, 0},  // xterm's keypad Begin
    {kBoth, kAny, kAny, 'Z', kShiftTabKey, 0},
    // F1-F4: SS3 P-S from xterm (VT100's PF keys), CSI 1;m P-S with modifiers.
    {kBoth, kAny, kAny, 'P', kF1Key, 0},
    {kBoth, kAny, kAny, 'Q', kF2Key, 0},
    {kBoth, kAny, kAny, 'R', kF3Key, 0},
    {kBoth, kAny, kAny, 'S', kF4Key, 0},
    {kCsi, kAny, kAny, 'G', kKeypad5Key, 0},  // Linux console
    // rxvt: Shift+arrows as CSI a-d, Ctrl+arrows as SS3 a-d.
    {kCsi, kAny, kAny, 'a', kUpKey, kShift},
    {kCsi, kAny, kAny, 'b', kDownKey, kShift},
    {kCsi, kAny, kAny, 'c', kRightKey, kShift},
    {kCsi, kAny, kAny, 'd', kLeftKey, kShift},
    {kSs3, kAny, kAny, 'a', kUpKey, kCtrl},
    {kSs3, kAny, kAny, 'b', kDownKey, kCtrl},
    {kSs3, kAny, kAny, 'c', kRightKey, kCtrl},
    {kSs3, kAny, kAny, 'd', kLeftKey, kCtrl},
    // Application keypad (xterm, VT100): Enter and * + , - . / 0-9.
    {kSs3, kAny, kAny, 'M', kFixed(kEnter), 0},
    {kSs3, kAny, kAny, 'j', kFixed('*'), 0},
    {kSs3, kAny, kAny, 'k', kFixed('+'), 0},
    {kSs3, kAny, kAny, 'l', kFixed(','), 0},
    {kSs3, kAny, kAny, 'm', kFixed('-'), 0},
    {kSs3, kAny, kAny, 'n', kFixed('.'), 0},
    {kSs3, kAny, kAny, 'o', kFixed('/'), 0},
    {kSs3, kAny, kAny, 'p', kFixed('0'), 0},
    {kSs3, kAny, kAny, 'q', kFixed('1'), 0},
    {kSs3, kAny, kAny, 'r', kFixed('2'), 0},
    {kSs3, kAny, kAny, 's', kFixed('3'), 0},
    {kSs3, kAny, kAny, 't', kFixed('4'), 0},
    {kSs3, kAny, kAny, 'u', kFixed('5'), 0},
    {kSs3, kAny, kAny, 'v', kFixed('6'), 0},
    {kSs3, kAny, kAny, 'w', kFixed('7'), 0},
    {kSs3, kAny, kAny, 'x', kFixed('8'), 0},
    {kSs3, kAny, kAny, 'y', kFixed('9'), 0},
    // Linux console F1-F5.
    {kLinux, kAny, kAny, 'A', kF1Key, 0},
    {kLinux, kAny, kAny, 'B', kF2Key, 0},
    {kLinux, kAny, kAny, 'C', kF3Key, 0},
    {kLinux, kAny, kAny, 'D', kF4Key, 0},
    {kLinux, kAny, kAny, 'E', kF5Key, 0},
    // VT220-style numbered keys, CSI n;m ~ (xterm, rxvt, Linux console,
    // screen, tmux). Home and End: 1 and 4 from the Linux console, screen
    // and tmux, 7 and 8 from rxvt.
    {kCsi, 1, 1, '~', kHomeKey, 0},
    {kCsi, 2, 2, '~', kInsKey, 0},
    {kCsi, 3, 3, '~', kDelKey, 0},
    {kCsi, 4, 4, '~', kEndKey, 0},
    {kCsi, 5, 5, '~', kPgUpKey, 0},
    {kCsi, 6, 6, '~', kPgDnKey, 0},
    {kCsi, 7, 7, '~', kHomeKey, 0},
    {kCsi, 8, 8, '~', kEndKey, 0},
    {kCsi, 11, 15, '~', kF1Key, 0},  // 11-14 from rxvt and older xterms
    {kCsi, 17, 21, '~', kF6Key, 0},
    {kCsi, 23, 24, '~', kF11Key, 0},
    // The Linux console's and rxvt's F13-F20 are Shift+F3 ... F10.
    {kCsi, 25, 26, '~', kF3Key, kShift},
    {kCsi, 28, 29, '~', kF5Key, kShift},
    {kCsi, 31, 34, '~', kF7Key, kShift},
    // Terminal answers that are no key: focus in and out (xterm's focus
    // reports), status and mode reports.
    {kCsi, kAny, kAny, 'I', kFixed(kReply), 0},
    {kCsi, kAny, kAny, 'O', kFixed(kReply), 0},
    {kCsi, kAny, kAny, 'n', kFixed(kReply), 0},
    {kCsi, kAny, kAny, 'y', kFixed(kReply), 0},
    // The kitty keyboard protocol, CSI code;mods u (kitty, foot, WezTerm,
    // Ghostty): functional keys by code.
    {kCsi, 27, 27, 'u', {kEsc, kEsc, kEsc, Ext(1)}, 0},                // Esc
    {kCsi, 13, 13, 'u', {kEnter, kEnter, kEnter, Ext(28)}, 0},         // Enter
    {kCsi, 9, 9, 'u', {kTab, Ext(kShiftTab), Ext(148), Ext(165)}, 0},  // Tab
    {kCsi, 127, 127, 'u', {kBackspace, kBackspace, 127, Ext(14)}, 0},  // Backspace
    {kCsi, 8, 8, 'u', {kNone, kNone, kNone, Ext(14)}, 0},              // ESC BS: Alt+Backspace
    {kCsi, 57441, 57454, 'u', kModifierKey, 0},                   // Shift ... ISO Level 5 Shift
    {kCsi, 57358, 57360, 'u', kModifierKey, 0},                   // Caps, Scroll and Num Lock
    {kCsi, 57362, 57362, 'u', {kNone, kNone, kBreak, kNone}, 0},  // Pause
    {kCsi, 57399, 57408, 'u', kKeypadChar('0'), 0},               // keypad 0-9
    {kCsi, 57409, 57409, 'u', kKeypadChar('.'), 0},
    {kCsi, 57410, 57410, 'u', kKeypadChar('/'), 0},
    {kCsi, 57411, 57411, 'u', kKeypadChar('*'), 0},
    {kCsi, 57412, 57412, 'u', kKeypadChar('-'), 0},
    {kCsi, 57413, 57413, 'u', kKeypadChar('+'), 0},
    {kCsi, 57414, 57414, 'u', kKeypadChar(kEnter), 0},
    {kCsi, 57415, 57415, 'u', kKeypadChar('='), 0},
    {kCsi, 57416, 57416, 'u', kKeypadChar(','), 0},
    {kCsi, 57417, 57417, 'u', kLeftKey, 0},  // the keypad's grey-key twins
    {kCsi, 57418, 57418, 'u', kRightKey, 0},
    {kCsi, 57419, 57419, 'u', kUpKey, 0},
    {kCsi, 57420, 57420, 'u', kDownKey, 0},
    {kCsi, 57421, 57421, 'u', kPgUpKey, 0},
    {kCsi, 57422, 57422, 'u', kPgDnKey, 0},
    {kCsi, 57423, 57423, 'u', kHomeKey, 0},
    {kCsi, 57424, 57424, 'u', kEndKey, 0},
    {kCsi, 57425, 57425, 'u', kInsKey, 0},
    {kCsi, 57426, 57426, 'u', kDelKey, 0},
    {kCsi, 57427, 57427, 'u', kKeypad5Key, 0},
    // Character keys by code point, for the kitty protocol and for ESC c
    // (Alt+c from terminals whose Alt sends ESC: xterm, rxvt, most others).
    // Alt gives the key's scan code on a PC, Ctrl a control character.
    {kCsi, ' ', ' ', 'u', kChar(' ', ' '), 0},
    {kCsi, 'q', 'q', 'u', kChar(17, Ext(16)), 0},
    {kCsi, 'w', 'w', 'u', kChar(23, Ext(17)), 0},
    {kCsi, 'e', 'e', 'u', kChar(5, Ext(18)), 0},
    {kCsi, 'r', 'r', 'u', kChar(18, Ext(19)), 0},
    {kCsi, 't', 't', 'u', kChar(20, Ext(20)), 0},
    {kCsi, 'y', 'y', 'u', kChar(25, Ext(21)), 0},
    {kCsi, 'u', 'u', 'u', kChar(21, Ext(22)), 0},
    {kCsi, 'i', 'i', 'u', kChar(9, Ext(23)), 0},
    {kCsi, 'o', 'o', 'u', kChar(15, Ext(24)), 0},
    {kCsi, 'p', 'p', 'u', kChar(16, Ext(25)), 0},
    {kCsi, 'a', 'a', 'u', kChar(1, Ext(30)), 0},
    {kCsi, 's', 's', 'u', kChar(19, Ext(31)), 0},
    {kCsi, 'd', 'd', 'u', kChar(4, Ext(32)), 0},
    {kCsi, 'f', 'f', 'u', kChar(6, Ext(33)), 0},
    {kCsi, 'g', 'g', 'u', kChar(7, Ext(34)), 0},
    {kCsi, 'h', 'h', 'u', kChar(8, Ext(35)), 0},
    {kCsi, 'j', 'j', 'u', kChar(10, Ext(36)), 0},
    {kCsi, 'k', 'k', 'u', kChar(11, Ext(37)), 0},
    {kCsi, 'l', 'l', 'u', kChar(12, Ext(38)), 0},
    {kCsi, 'z', 'z', 'u', kChar(26, Ext(44)), 0},
    {kCsi, 'x', 'x', 'u', kChar(24, Ext(45)), 0},
    {kCsi, 'c', 'c', 'u', kChar(3, Ext(46)), 0},
    {kCsi, 'v', 'v', 'u', kChar(22, Ext(47)), 0},
    {kCsi, 'b', 'b', 'u', kChar(2, Ext(48)), 0},
    {kCsi, 'n', 'n', 'u', kChar(14, Ext(49)), 0},
    {kCsi, 'm', 'm', 'u', kChar(13, Ext(50)), 0},
    {kCsi, '2', '2', 'u', kChar(Ext(3), Ext(121)), 0},
    {kCsi, '6', '6', 'u', kChar(30, Ext(125)), 0},
    {kCsi, '1', '9', 'u', kChar(kNone, Ext(120)), 0},
    {kCsi, '0', '0', 'u', kChar(kNone, Ext(129)), 0},
    {kCsi, '-', '-', 'u', kChar(31, Ext(130)), 0},
    {kCsi, '=', '=', 'u', kChar(kNone, Ext(131)), 0},
    {kCsi, '[', '[', 'u', kChar(27, Ext(26)), 0},
    {kCsi, ']', ']', 'u', kChar(29, Ext(27)), 0},
    {kCsi, '\\', '\\', 'u', kChar(28, Ext(43)), 0},
    {kCsi, ';', ';', 'u', kChar(kNone, Ext(39)), 0},
    {kCsi, '\'', '\'', 'u', kChar(kNone, Ext(40)), 0},
    {kCsi, '`', '`', 'u', kChar(kNone, Ext(41)), 0},
    {kCsi, ',', ',', 'u', kChar(kNone, Ext(51)), 0},
    {kCsi, '.', '.', 'u', kChar(kNone, Ext(52)), 0},
    {kCsi, '/', '/', 'u', kChar(kNone, Ext(53)), 0},
    {kCsi, '@', '@', 'u', kChar(Ext(3), kNone), 0},
    // Any other character below the private use area (the kitty protocol's
    // functional keys lie in it): its text alone.
    {kCsi, ' ', 0xDFFF, 'u', kChar(kNone, kNone), 0},
};

// rxvt marks Shift, Ctrl and Ctrl+Shift of a numbered key in its final byte.
struct FinalModifiers {
  char final;
  int modifiers;
};
constexpr FinalModifiers kRxvtFinals[] = {{'$', kShift}, {'^', kCtrl}, {'@', kCtrl | kShift}};

bool Fits(const Row& row, Introducer introducer, int number, char final) {
  bool introduced = row.introducer == introducer ||
                    (row.introducer == Introducer::kCsiOrSs3 &&
                     (introducer == Introducer::kCsi || introducer == Introducer::kSs3));
  bool numbered = row.first == kAnyNumber || (number >= row.first && number <= row.last);
  return introduced && numbered && row.final == final;
}

}  // namespace

Match Find(Introducer introducer, int number, char final) {
  int forced = 0;
  if (introducer == Introducer::kCsi) {
    for (const FinalModifiers& f : kRxvtFinals) {
      if (f.final == final) {
        final = '~';
        forced = f.modifiers;
      }
    }
  }
  for (const Row& row : kRows) {
    if (Fits(row, introducer, number, final)) return Match{&row, forced | row.forced};
  }
  return Match{};
}

int Select(const Codes& codes, int modifiers) {
  if (modifiers & (kAlt | kMeta)) return codes.alt;
  if (modifiers & kCtrl) return codes.ctrl;
  if (modifiers & kShift) return codes.shift;
  return codes.plain;
}

int Match::Code(int number, int modifiers) const {
  if (row == nullptr) return kNone;
  int code = Select(row->codes, modifiers | forced);
  bool stepped = code >= 0 && row->first != kAnyNumber;
  return stepped ? code + (number - row->first) : code;
}

}  // namespace colordemo::key_table
