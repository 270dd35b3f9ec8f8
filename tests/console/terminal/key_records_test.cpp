// Windows console key records -> PC key strings, through the key decoder.
#include "console/terminal/key_records.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "console/input/keys.h"
#include "support/key_strings.h"

namespace colordemo {
namespace {

using namespace control_keys;
using test_support::Ext;

// The code goes in as one raw byte, so Chr1(0x82) is code page 437's e acute and not its two-byte
// UTF-8 form.
std::string Chr1(int code) {
  return std::string(1, static_cast<char>(code));
}

// A single press. The values fill KeyRecord in its declared order, so a change to that order must
// be followed here. Left out, the character is 0 and no control keys are held.
KeyRecord Down(std::uint16_t vk, std::uint16_t scan, char16_t ch = 0, std::uint32_t keys = 0) {
  return KeyRecord{true, 1, vk, scan, ch, keys};
}
// Works on a copy, so a test can pass the same press and its release in one list. Apart from
// keyDown the release keeps the press's codes, character and control keys.
KeyRecord Up(KeyRecord record) {
  record.keyDown = false;
  return record;
}

Keystroke Key(std::string keyString) {
  return Keystroke{KeyEvent::kKey, std::move(keyString)};
}
// Its key string is empty like that of an unlisted key, Key(""), so only the event tells the two
// apart.
const Keystroke kModifierAlone{KeyEvent::kModifier, {}};

// Every record's bytes decode as they stand, with no wait for more: a lone
// ESC would wait for the rest of a sequence that never comes.
std::vector<Keystroke> Translate(std::initializer_list<KeyRecord> records) {
  // One translator serves the whole list, since held modifiers and half characters carry over from
  // record to record. Each call starts with a new one.
  KeyRecordTranslator translator;
  std::vector<Keystroke> keys;
  for (const KeyRecord& record : records) {
    std::string bytes;
    translator.Translate(record, bytes);
    while (!bytes.empty()) {
      const Decoded decoded = DecodeKey(bytes, /*noMoreBytes=*/false);
      // Nothing consumed means the decoder wants more bytes. Erasing 0 bytes would then loop for
      // ever, hence the break after the failure.
      if (decoded.consumed == 0) {
        ADD_FAILURE() << "bytes wait for more: " << testing::PrintToString(bytes);
        break;
      }
      // Skipped bytes give no keystroke but are still erased below.
      if (!decoded.skipped) keys.push_back(decoded.keystroke);
      bytes.erase(0, decoded.consumed);
    }
  }
  return keys;
}

// The name also ends the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct RecordCase {
  const char* name;
  KeyRecord record;
  std::string key;
};

// googletest prints a failing parameter through this, as the row's name.
std::ostream& operator<<(std::ostream& out, const RecordCase& c) {
  return out << c.name;
}

// Windows reports AltGr as right Alt with left Ctrl. Scan code 0x10 gives Ext(16) with kAlt, but
// with kAltGr the record's character "@" must win.
constexpr std::uint32_t kCtrl = kLeftCtrl, kAlt = kLeftAlt, kAltGr = kRightAlt | kLeftCtrl;

// One row per key as the console reports it (virtual key, scan code,
// character, control keys) and the PC key string it must give.
const RecordCase kRecords[] = {
    {"letter", Down('A', 0x1E, 'a'), "a"},
    {"shifted_letter", Down('A', 0x1E, 'A', kShift), "A"},
    {"accented_letter_as_cp437", Down(0xDE, 0x28, u'\u00e9'), Chr1(0x82)},
    {"space", Down(' ', 0x39, ' '), " "},
    {"ctrl_c_is_key_3", Down('C', 0x2E, 3, kCtrl), Chr1(3)},
    {"ctrl_follows_the_layout", Down('A', 0x10, 1, kRightCtrl), Chr1(1)},  // AZERTY's A
    {"ctrl_bracket", Down(0xDB, 0x1A, 0x1B, kCtrl), Chr1(27)},
    {"ctrl_2_has_no_character", Down('2', 0x03, 0, kCtrl), Ext(3)},
    {"alt_letter_by_scan_code", Down('A', 0x1E, 'a', kAlt), Ext(30)},
    {"alt_is_positional", Down('A', 0x10, 'a', kAlt), Ext(16)},  // AZERTY's A: the PC's Q
    {"alt_shift_letter", Down('X', 0x2D, 'X', kAlt | kShift), Ext(45)},
    {"alt_digit", Down('1', 0x02, '1', kAlt), Ext(120)},
    {"altgr_types_its_character", Down('Q', 0x10, '@', kAltGr), "@"},
    {"enter", Down(0x0D, 0x1C, '\r'), Chr1(13)},
    {"keypad_enter", Down(0x0D, 0x1C, '\r', kEnhanced), Chr1(13)},
    {"esc", Down(0x1B, 0x01, 0x1B), Chr1(27)},
    {"tab", Down(0x09, 0x0F, '\t'), Chr1(9)},
    {"shift_tab", Down(0x09, 0x0F, '\t', kShift), Ext(15)},
    {"backspace", Down(0x08, 0x0E, 0x08), Chr1(8)},
    {"ctrl_backspace", Down(0x08, 0x0E, 0x7F, kCtrl), Chr1(127)},
    {"grey_up", Down(0x26, 0x48, 0, kEnhanced), Ext(72)},
    {"keypad_up_without_num_lock", Down(0x26, 0x48), Ext(72)},
    {"keypad_8_with_num_lock", Down(0x68, 0x48, '8'), "8"},
    {"keypad_point_with_num_lock", Down(0x6E, 0x53, '.'), "."},
    {"shift_up", Down(0x26, 0x48, 0, kEnhanced | kShift), Ext(72)},
    {"ctrl_left", Down(0x25, 0x4B, 0, kEnhanced | kRightCtrl), Ext(115)},
    {"home", Down(0x24, 0x47, 0, kEnhanced), Ext(71)},
    {"end", Down(0x23, 0x4F, 0, kEnhanced), Ext(79)},
    {"ctrl_end", Down(0x23, 0x4F, 0, kEnhanced | kCtrl), Ext(117)},
    {"page_up", Down(0x21, 0x49, 0, kEnhanced), Ext(73)},
    {"ctrl_page_up", Down(0x21, 0x49, 0, kEnhanced | kCtrl), Ext(132)},
    {"page_down", Down(0x22, 0x51, 0, kEnhanced), Ext(81)},
    {"insert", Down(0x2D, 0x52, 0, kEnhanced), Ext(82)},
    {"delete", Down(0x2E, 0x53, 0, kEnhanced), Ext(83)},
    {"keypad_slash", Down(0x6F, 0x35, '/', kEnhanced), "/"},
    {"f1", Down(0x70, 0x3B), Ext(59)},
    {"f5", Down(0x74, 0x3F), Ext(63)},
    {"f10", Down(0x79, 0x44), Ext(68)},
    {"f11", Down(0x7A, 0x57), Ext(133)},
    {"f12", Down(0x7B, 0x58), Ext(134)},
    {"shift_f1", Down(0x70, 0x3B, 0, kShift), Ext(84)},
    {"ctrl_f10", Down(0x79, 0x44, 0, kCtrl), Ext(103)},
    {"alt_f12", Down(0x7B, 0x58, 0, kAlt), Ext(140)},
    {"no_scan_code_up", Down(0x26, 0), Ext(72)},
    {"no_scan_code_f12", Down(0x7B, 0), Ext(134)},
    {"no_scan_code_alt_letter", Down('A', 0, 'a', kAlt), Ext(30)},
    // Keys whose codes the PC's keyboard interface does not list: presses
    // with an empty key string.
    {"key_without_pc_code", Down(0x5D, 0x5D, 0, kEnhanced), ""},  // the menu key
    {"ctrl_up_unlisted", Down(0x26, 0x48, 0, kEnhanced | kCtrl), ""},
    {"alt_enter_unlisted", Down(0x0D, 0x1C, '\r', kAlt), ""},
    {"keypad_5_unlisted", Down(0x0C, 0x4C), ""},
};

class RecordTable : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordTable, GivesThePcKeyString) {
  const RecordCase& c = GetParam();
  // Whole lists are compared, so a surplus keystroke fails too. A row with "" expects one press
  // with an empty string, not an empty list.
  EXPECT_EQ(Translate({c.record}), std::vector<Keystroke>{Key(c.key)});
}

INSTANTIATE_TEST_SUITE_P(KeyRecords, RecordTable, testing::ValuesIn(kRecords),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(KeyRecords, ReleasesGiveNothing) {
  EXPECT_TRUE(Translate({Up(Down('A', 0x1E, 'a')), Up(Down(0x26, 0x48, 0, kEnhanced))}).empty());
}

TEST(KeyRecords, ARepeatCountGivesAKeyEach) {
  KeyRecord x = Down('X', 0x2D, 'x');
  // One record then yields the bytes of three keys, which the helper's inner loop takes apart.
  x.repeatCount = 3;
  EXPECT_EQ(Translate({x}), (std::vector<Keystroke>{Key("x"), Key("x"), Key("x")}));
}

TEST(KeyRecords, ModifiersAloneArePressesOnceUntilLetGo) {
  const KeyRecord shift = Down(0x10, 0x2A, 0, kShift);
  const KeyRecord ctrl = Down(0x11, 0x1D, 0, kCtrl);
  // No control key flag is set here, so Caps Lock must be known by its codes.
  const KeyRecord caps = Down(0x14, 0x3A);
  // Held Shift repeats its press; only the first is one.
  EXPECT_EQ(Translate({shift, shift, shift, Up(shift), shift}),
            (std::vector<Keystroke>{kModifierAlone, kModifierAlone}));
  EXPECT_EQ(Translate({ctrl, Down('C', 0x2E, 3, kCtrl)}),
            (std::vector<Keystroke>{kModifierAlone, Key(Chr1(3))}));
  EXPECT_EQ(Translate({caps}), std::vector<Keystroke>{kModifierAlone});

  // A release that went to another window never comes: the next press counts.
  KeyRecordTranslator translator;
  // Both calls add to the same bytes, which are decoded together at the end. The helper can't be
  // used, as LostFocus has to come between two records.
  std::string bytes;
  translator.Translate(shift, bytes);
  // Without this the second press would count as a repeat of the held Shift, leaving one
  // keystroke.
  translator.LostFocus();
  translator.Translate(shift, bytes);
  EXPECT_EQ(DecodeAll(bytes), (std::vector<Keystroke>{kModifierAlone, kModifierAlone}));
}

// Virtual key 3 with no character is Ctrl+Break. Ctrl+C has the character 3 instead and gives the
// key Chr1(3).
TEST(KeyRecords, CtrlBreakIsBreak) {
  EXPECT_EQ(Translate({Down(0x03, 0x46, 0, kCtrl | kEnhanced)}),
            (std::vector<Keystroke>{Keystroke{KeyEvent::kBreak, {}}}));
}

TEST(KeyRecords, AltAndKeypadDigitsGiveOneCharacterWhenAltIsLetGo) {
  const KeyRecord alt = Down(0x12, 0x38, 0, kAlt);
  KeyRecord altUp = Up(alt);
  // The result comes from the character in Alt's release, not from the digits: 2 and 3 are typed,
  // yet 0x82 (130) is expected. The digit records themselves give nothing, neither keys nor Alt
  // codes.
  altUp.character = u'\u00e9';
  EXPECT_EQ(Translate({alt, Down(0x62, 0x50, 0, kAlt), Up(Down(0x62, 0x50, 0, kAlt)),
                       Down(0x63, 0x51, 0, kAlt), altUp}),
            (std::vector<Keystroke>{kModifierAlone, Key(Chr1(0x82))}));
}

// The first half gives no keystroke by itself. The second completes the pair and gives one press
// with an empty key string, so three records make two keys.
TEST(KeyRecords, ACharacterBeyondTheBmpComesInTwoRecords) {
  // U+00E9 after U+1F600: the pair is one character (none in code page 437),
  // and neither half leaks into the next.
  EXPECT_EQ(Translate({Down(0, 0, 0xD83D), Down(0, 0, 0xDE00), Down(0xDE, 0x28, u'\u00e9')}),
            (std::vector<Keystroke>{Key(""), Key(Chr1(0x82))}));
}

}  // namespace
}  // namespace colordemo
