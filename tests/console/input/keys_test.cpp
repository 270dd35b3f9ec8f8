// Terminal bytes -> PC key strings, for the sequences real terminals send.
#include "console/input/keys.h"

#include <gtest/gtest.h>

#include <random>

#include "support/decode_chunked.h"
#include "support/key_strings.h"

namespace colordemo {
namespace {

using test_support::DecodeChunked;

using test_support::Ext;
std::string Chr1(int code) {
  return std::string(1, static_cast<char>(code));
}

struct KeyCase {
  std::string bytes;
  std::string key;
};

// One row per key and encoding.
const KeyCase kKeys[] = {
    {"\r", Chr1(13)},
    {"\t", Chr1(9)},
    {"\x7f", Chr1(8)},
    {"\x08", Chr1(8)},
    {"\x03", Chr1(3)},
    {"\x1a", Chr1(26)},
    {"\x1c", Chr1(28)},
    {"a", "a"},
    {"Q", "Q"},
    {" ", " "},
    {"\n", Chr1(10)},
    {"\x1b[A", Ext(72)},
    {"\x1b[B", Ext(80)},
    {"\x1b[C", Ext(77)},
    {"\x1b[D", Ext(75)},
    {"\x1bOA", Ext(72)},
    {"\x1bOD", Ext(75)},
    {"\x1b[H", Ext(71)},
    {"\x1bOH", Ext(71)},
    {"\x1b[1~", Ext(71)},
    {"\x1b[7~", Ext(71)},
    {"\x1b[F", Ext(79)},
    {"\x1bOF", Ext(79)},
    {"\x1b[4~", Ext(79)},
    {"\x1b[8~", Ext(79)},
    {"\x1b[2~", Ext(82)},
    {"\x1b[3~", Ext(83)},
    {"\x1b[5~", Ext(73)},
    {"\x1b[6~", Ext(81)},
    {"\x1b[Z", Ext(15)},
    {"\x1bOP", Ext(59)},
    {"\x1bOS", Ext(62)},
    {"\x1b[11~", Ext(59)},
    {"\x1b[14~", Ext(62)},
    {"\x1b[[A", Ext(59)},
    {"\x1b[[E", Ext(63)},
    {"\x1b[15~", Ext(63)},
    {"\x1b[17~", Ext(64)},
    {"\x1b[21~", Ext(68)},
    {"\x1b[23~", Ext(133)},
    {"\x1b[24~", Ext(134)},
    {"\x1b[1;2P", Ext(84)},    // Shift+F1
    {"\x1b[15;2~", Ext(88)},   // Shift+F5
    {"\x1b[25~", Ext(86)},     // Shift+F3, Linux console
    {"\x1b[34~", Ext(93)},     // Shift+F10, Linux console
    {"\x1b[24;2~", Ext(136)},  // Shift+F12
    {"\x1b[1;5P", Ext(94)},    // Ctrl+F1
    {"\x1b[24;5~", Ext(138)},  // Ctrl+F12
    {"\x1b[1;3P", Ext(104)},   // Alt+F1
    {"\x1b[24;3~", Ext(140)},  // Alt+F12
    {"\x1b[1;2A", Ext(72)},    // Shift+Up
    {"\x1b[1;5C", Ext(116)},   // Ctrl+Right
    {"\x1b[1;5D", Ext(115)},   // Ctrl+Left
    {"\x1b[1;5H", Ext(119)},   // Ctrl+Home
    {"\x1b[1;5F", Ext(117)},   // Ctrl+End
    {"\x1b[5;5~", Ext(132)},   // Ctrl+PgUp
    {"\x1b[6;5~", Ext(118)},   // Ctrl+PgDn
    {"\x1b[1;5A", ""},         // Ctrl+Up: 141, not a listed code
    {"\x1b[1;3A", ""},         // Alt+Up: 152
    {"\x1b[1;7P", Ext(104)},   // Ctrl+Alt+F1: Alt wins
    {"\x1b[5^", Ext(132)},     // rxvt Ctrl+PgUp
    {"\x1b[2$", Ext(82)},      // rxvt Shift+Ins
    {"\x1b[a", Ext(72)},       // rxvt Shift+Up
    {"\x1bOd", Ext(115)},      // rxvt Ctrl+Left
    {"\x1bO5C", Ext(116)},     // SS3 with a modifier
    {"\x1b[5C", Ext(116)},     // CSI m X
    {"\x1b[1;2R", Ext(86)},    // Shift+F3, no report expected
    {"\x1b[E", ""},            // keypad 5: 76, not listed
    {"\x1b[G", ""},
    {"\x1bOM", Chr1(13)},  // keypad Enter
    {"\x1bOp", "0"},
    {"\x1b"
     "a",
     Ext(30)},  // Alt+A
    {"\x1b"
     "A",
     Ext(30)},
    {"\x1bq", Ext(16)},
    {"\x1bp", Ext(25)},
    {"\x1bm", Ext(50)},
    {"\x1b"
     "1",
     Ext(120)},
    {"\x1b"
     "0",
     Ext(129)},
    {"\x1b=", Ext(131)},
    {"\x1b ", " "},         // Alt+Space gives a space
    {"\x1b\x01", Ext(30)},  // Ctrl+Alt+A
    {"\x1b", Chr1(27)},     // lone Esc
    {"\x1b[", ""},          // Alt+[ is 26
    {"\x1bO", Ext(24)},     // Alt+O
    {std::string("\0", 1), Ext(3)},
    {"\xc3\xa9", Chr1(0x82)},     // é
    {"\xe2\x94\x82", Chr1(179)},  // │
    {"\xe2\x82\xac", ""},         // € has no code page 437 code
    {"\xc3\x28", ""},             // broken UTF-8: the lead alone
    {"\x1b[999~", ""},
    {"\x1b[1;2;3;4x", ""},  // unknown but well formed: swallowed
};

TEST(Keys, DecodesEveryKeyOfTheTable) {
  for (const KeyCase& k : kKeys) {
    const std::string& bytes = k.bytes;
    auto keys = DecodeAll(bytes);
    ASSERT_GE(keys.size(), 1u) << testing::PrintToString(bytes);
    EXPECT_EQ(keys[0].event, KeyEvent::kKey) << testing::PrintToString(bytes);
    EXPECT_EQ(keys[0].keyString, k.key) << testing::PrintToString(bytes);
    if (bytes != "\xc3\x28") {
      EXPECT_EQ(keys.size(), 1u) << testing::PrintToString(bytes);
    }
  }
}

// A multiplexer that binds keys beginning with ESC holds a lone Esc back
// and sends it glued to the next key. Where Alt with that key has no PC
// code, the two are Esc and the key; where it has one, Alt+key.
TEST(Keys, EscGluedToAKeyWithoutAnAltCodeIsEscThenTheKey) {
  const std::string kEscKey = Chr1(27);
  const struct {
    std::string bytes;
    std::vector<std::string> keys;
  } cases[] = {
      {"\x1b\t", {kEscKey, Chr1(9)}},
      {"\x1b\r", {kEscKey, Chr1(13)}},
      {"\x1b\r\x1b\t", {kEscKey, Chr1(13), kEscKey, Chr1(9)}},
      {"\x1b;", {kEscKey, ";"}},                // Alt+; is 39: none either
      {"\x1b\xc3\xa9", {kEscKey, Chr1(0x82)}},  // Alt+e acute: none
      {"\x1b=", {Ext(131)}},                    // Alt+=
      {"\x1b"
       "a",
       {Ext(30)}},       // Alt+A
      {"\x1b ", {" "}},  // Alt+Space gives a space
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const Keystroke& k : DecodeAll(c.bytes)) got.push_back(k.keyString);
    EXPECT_EQ(got, c.keys) << testing::PrintToString(c.bytes);
  }
}

// The same keys from a legacy terminal and from one that speaks the kitty
// keyboard protocol with every key reported as an escape code.
TEST(Keys, KittyKeysGiveTheLegacyKeyStrings) {
  struct Case {
    std::string legacy, kitty, key;
  } cases[] = {
      {"a", "\x1b[97;;97u", "a"},
      {"A", "\x1b[97;2;65u", "A"},
      {"\xc3\xa9", "\x1b[233;;233u", Chr1(0x82)},
      {"\r", "\x1b[13u", Chr1(13)},
      {"\t", "\x1b[9u", Chr1(9)},
      {"\x1b[Z", "\x1b[9;2u", Ext(15)},
      {"\x7f", "\x1b[127u", Chr1(8)},
      {"\x1b\x1b", "\x1b[27u", Chr1(27)},
      {"\x03", "\x1b[99;5u", Chr1(3)},
      {"\x1a", "\x1b[122;5u", Chr1(26)},
      {"\x1b"
       "a",
       "\x1b[97;3u", Ext(30)},
      {"\x1b[A", "\x1b[A", Ext(72)},
      {"\x1b[1;5C", "\x1b[1;5C", Ext(116)},
      {"\x1b[2~", "\x1b[2~", Ext(82)},
      {"\x1bOR", "\x1b[13~", Ext(61)},
      {"\x1b[24;2~", "\x1b[24;2~", Ext(136)},
      {"\x1b[6~", "\x1b[57422u", Ext(81)},  // keypad PgDn
      {"5", "\x1b[57404;129;53u", "5"},     // keypad 5, Num Lock on
  };
  for (const Case& c : cases) {
    auto legacy = DecodeAll(c.legacy);
    auto kitty = DecodeAll(c.kitty);
    ASSERT_FALSE(legacy.empty());
    ASSERT_EQ(kitty.size(), 1u) << testing::PrintToString(c.kitty);
    EXPECT_EQ(legacy[0].keyString, c.key) << testing::PrintToString(c.legacy);
    EXPECT_EQ(kitty[0].keyString, c.key) << testing::PrintToString(c.kitty);
    EXPECT_EQ(kitty[0].event, KeyEvent::kKey);
  }
}

TEST(Keys, KittyModifiersReleasesAndPause) {
  struct Case {
    const char* bytes;
    KeyEvent event;
  } cases[] = {
      {"\x1b[57441;2u", KeyEvent::kModifier},   // Left Shift pressed
      {"\x1b[57442;5u", KeyEvent::kModifier},   // Left Ctrl
      {"\x1b[57443;3u", KeyEvent::kModifier},   // Left Alt
      {"\x1b[57358;65u", KeyEvent::kModifier},  // Caps Lock
      {"\x1b[57441;1:3u", KeyEvent::kRelease},  // Shift let go
      {"\x1b[57441;2:2u", KeyEvent::kRelease},  // Shift repeating
      {"\x1b[97;1:3u", KeyEvent::kRelease},     // a let go
      {"\x1b[1;1:3C", KeyEvent::kRelease},      // Right let go
      {"\x1b[57362;5u", KeyEvent::kBreak},      // Ctrl+Pause is Ctrl+Break
  };
  for (const Case& c : cases) {
    auto keys = DecodeAll(c.bytes);
    ASSERT_EQ(keys.size(), 1u) << testing::PrintToString(c.bytes);
    EXPECT_EQ(keys[0].event, c.event) << testing::PrintToString(c.bytes);
    EXPECT_EQ(keys[0].keyString, "") << testing::PrintToString(c.bytes);
  }
  EXPECT_EQ(DecodeAll("\x1b[97;1:2u")[0].keyString, "a");  // a held: repeats
}

TEST(Keys, LineFeedIsEnterOnlyForInputFromAFile) {
  DecodeOptions file;
  file.lfIsEnter = true;
  EXPECT_EQ(DecodeAll("\n", file)[0].keyString, Chr1(13));
  EXPECT_EQ(DecodeAll("\n")[0].keyString, Chr1(10));
}

TEST(Keys, RepliesAreNotKeys) {
  DecodeOptions options;
  options.expectCursorReport = true;
  auto keys = DecodeAll("\x1b[12;34R\x1b[?62;22c\x1b[?2026;2$y", options);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].event, KeyEvent::kReply);
  EXPECT_EQ(keys[0].reply, (Reply{ReplyKind::kCursorPosition, {12, 34}, {}}));
  EXPECT_EQ(keys[1].event, KeyEvent::kReply);
  EXPECT_EQ(keys[1].keyString, "\x1b[?62;22c");
  EXPECT_EQ(keys[2].event, KeyEvent::kReply);
  for (const Keystroke& k : keys) EXPECT_FALSE(k.IsKeyPress());
}

// Each reply is read once, into its kind, numbers and text.
TEST(Keys, RepliesAreReadIntoTheirKindNumbersAndText) {
  using K = ReplyKind;
  const struct {
    std::string bytes;
    Reply reply;
  } cases[] = {
      {"\x1b[24;80R", {K::kCursorPosition, {24, 80}, {}}},
      {"\x1b[?64;1;2;6c", {K::kDeviceAttributes, {64, 1}, {}}},
      {"\x1b[?62;c", {K::kDeviceAttributes, {62, 0}, {}}},
      {"\x1b[?6c", {K::kDeviceAttributes, {6, 0}, {}}},
      {"\x1b[?5u", {K::kKittyKeyboard, {5, 0}, {}}},
      {"\x1b[?2026;2$y", {K::kModeReport, {2026, 2}, {}}},
      {"\x1b[?2026$y", {K::kOther, {}, {}}},
      {"\x1bP1$r2 q\x1b\\", {K::kStatusString, {}, "2"}},
      {"\x1bP1$r q4 q\x1b\\", {K::kStatusString, {}, "4"}},  // tmux: " q" ahead as well
      {"\x1bP1$r q\x1b\\", {K::kStatusString, {}, {}}},
      {"\x1bP1$r123 q\x1b\\", {K::kStatusString, {}, {}}},
      {"\x1bP0$r\x1b\\", {K::kOther, {}, {}}},  // the request was not understood
      {"\x1bP>|kitty(0.26.5)\x1b\\", {K::kTerminalName, {}, "kitty(0.26.5)"}},
      {"\x1bP>|XTerm(379)\x1b\\", {K::kTerminalName, {}, "XTerm(379)"}},
      {"\x1bP>|tmux 3.3a\x1b\\", {K::kTerminalName, {}, "tmux 3.3a"}},
      {"\x1bP>|\x1b\\", {K::kOther, {}, {}}},  // no name: says nothing
      {"\x1bP>kitty\x1b\\", {K::kOther, {}, {}}},
      {"\x1b]4;9;rgb:5555/5555/ffff\a", {K::kColour, {4, 9}, "rgb:5555/5555/ffff"}},
      {"\x1b]4;15;#ffffff\x1b\\", {K::kColour, {4, 15}, "#ffffff"}},
      {"\x1b]10;rgb:c5/c8/c6\a", {K::kColour, {10, 0}, "rgb:c5/c8/c6"}},
      {"\x1b]12;\x1b\\", {K::kColour, {12, 0}, ""}},
      // tmux leaves the entry number out.
      {"\x1b]4;rgb:1212/3434/5656\a", {K::kColour, {4, -1}, "rgb:1212/3434/5656"}},
      {"\x1b]4;#123456\x1b\\", {K::kColour, {4, -1}, "#123456"}},
      {"\x1b]4;2\a", {K::kOther, {}, {}}},  // a number alone is no value
      {"\x1b]4;\a", {K::kOther, {}, {}}},
      {"\x1b]4;16;rgb:00/00/00\a", {K::kOther, {}, {}}},
      {"\x1b]4;+1;rgb:00/00/00\a", {K::kOther, {}, {}}},
      {"\x1b]11;rgb:00/00/00\a", {K::kOther, {}, {}}},
      {"\x1b]52;c;eA==\a", {K::kOther, {}, {}}},
      {"\x1b_Gi=1;OK\x1b\\", {K::kOther, {}, {}}},
      {"\x1b[>1;4000;29c", {K::kSecondaryAttributes, {1, 4000}, {}}},
      {"\x1b[0n", {K::kOther, {}, {}}},
  };
  DecodeOptions options;
  options.expectCursorReport = true;
  for (const auto& c : cases) {
    auto keys = DecodeAll(c.bytes, options);
    ASSERT_EQ(keys.size(), 1u) << testing::PrintToString(c.bytes);
    EXPECT_EQ(keys[0].event, KeyEvent::kReply) << testing::PrintToString(c.bytes);
    EXPECT_EQ(keys[0].reply, c.reply) << testing::PrintToString(c.bytes);
    EXPECT_EQ(keys[0].keyString, c.bytes);  // the bytes as they came, kept
  }
}

TEST(Keys, AnUnfinishedSequenceWaitsForMoreUnlessNoMoreIsComing) {
  for (std::string_view start : {"\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\xe2\x94"}) {
    EXPECT_EQ(DecodeKey(start, false).consumed, 0u) << testing::PrintToString(start);
    EXPECT_EQ(DecodeKey(start, true).consumed, start.size()) << testing::PrintToString(start);
  }
}

TEST(Keys, SequencesThatBreakOffLoseNoFollowingKey) {
  // A control byte inside a sequence ends it; the byte is a key of its own.
  auto keys = DecodeAll("\x1b[1\r");
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[1].keyString, "1");
  EXPECT_EQ(keys[2].keyString, Chr1(13));
  // Esc twice is two Esc keys; Esc then a sequence is Esc then the key.
  keys = DecodeAll("\x1b\x1b\x1b[A");
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[0].keyString, Chr1(27));
  EXPECT_EQ(keys[1].keyString, Chr1(27));
  EXPECT_EQ(keys[2].keyString, Ext(72));
}

// Found by fuzzing: a sequence too long to be one was cut where the buffer
// happened to end, so the keys depended on how the bytes arrived.
TEST(Keys, OverlongSequencesAreCutAtTheSamePlaceHoweverTheyArrive) {
  std::string csi = "\x1b[" + std::string(92, '%') + "&C";
  std::string osc = "\x1b]" + std::string(600, 'x') + "\x1b\\";
  DecodeOptions replies;
  replies.awaitingReplies = true;
  for (const std::string& bytes : {csi, osc}) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 10; i < bytes.size(); i += 10) cuts.push_back(i);
    EXPECT_EQ(DecodeChunked(bytes, cuts, replies), DecodeChunked(bytes, {}, replies));
  }
}

// Found by fuzzing: a string reply at the cap decoded differently when cut near the cap.
TEST(Keys, AStringReplyAtTheCapDecodesTheSameHoweverItIsCut) {
  DecodeOptions replies;
  replies.awaitingReplies = true;
  for (std::size_t length : {510u, 511u, 512u, 513u, 514u, 603u}) {
    for (std::string_view terminator : {"\x1b\\", "\a"}) {
      std::string bytes = "\x1b]" + std::string(length - 2 - terminator.size(), 'x');
      bytes += terminator;
      bytes += "ab";
      auto whole = DecodeChunked(bytes, {}, replies);
      ASSERT_EQ(whole.size(), 3u) << length << " bytes";
      EXPECT_EQ(whole[0].event, KeyEvent::kReply) << length << " bytes";
      EXPECT_EQ(whole[1].keyString, "a") << length << " bytes";
      EXPECT_EQ(whole[2].keyString, "b") << length << " bytes";
      for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        ASSERT_EQ(DecodeChunked(bytes, {cut}, replies), whole) << length << " bytes cut at " << cut;
      }
    }
  }
}

// An ESC inside a string ends it, as in a terminal's parser: with '\\' it
// is the string's terminator, with anything else it starts a sequence of
// its own. Keys typed after a stray Alt+] are not lost in the "string".
TEST(Keys, AnEscInsideAStringEndsIt) {
  const std::string kRight = Ext(77);
  const std::string past = "\x1b]" + std::string(600, 'x');  // past the cap
  const struct {
    std::string bytes;
    std::vector<std::string> keys;  // key strings; "reply" for a reply
  } cases[] = {
      {"\x1b]\x1b[C\x1b[C", {"reply", kRight, kRight}},
      {"\x1b]4;1;rgb:00/00/00\x1b[Ca", {"reply", kRight, "a"}},
      {"\x1b]4;1;rgb:00/00/00\x1b", {"reply", Chr1(27)}},
      {"\x1bP1$r\x1bOA", {"reply", Ext(72)}},
      {"\x1b]4;1;rgb:00/00/00\x1b\\\x1b[C", {"reply", kRight}},
      {past + "\x1b[C", {"reply", kRight}},
      {past + "\x1b\\a", {"reply", "a"}},
      {past + "\x1b", {"reply", Chr1(27)}},
      {"\x1bXsos\x1b\\a", {"reply", "a"}},  // SOS and PM are strings too
      {"\x1b^pm\aa", {"reply", "a"}},
  };
  DecodeOptions startUp;
  startUp.awaitingReplies = true;
  for (const auto& c : cases) {
    auto keys = DecodeAll(c.bytes, startUp);
    std::vector<std::string> got;
    for (const Keystroke& k : keys)
      got.push_back(k.event == KeyEvent::kReply ? "reply" : k.keyString);
    EXPECT_EQ(got, c.keys) << testing::PrintToString(c.bytes);
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < c.bytes.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(DecodeChunked(c.bytes, everyByte, startUp), keys) << testing::PrintToString(c.bytes);
  }
}

// The other capped or multi-byte sequences: each ends where it ends however
// it is cut, and what lies past a cap is no key.
TEST(Keys, SequencesNearTheirCapsDecodeTheSameHoweverTheyAreCut) {
  struct Case {
    std::string bytes;
    std::vector<std::string> keys;  // the whole input's key strings
  } cases[] = {
      {"\x1b[" + std::string(60, '1') + "A" + "b", {"", "b"}},  // 63 bytes: within the cap
      {"\x1b[" + std::string(61, '1') + "A" + "b", {"", "b"}},  // 64 bytes
      {"\x1b[" + std::string(62, '1') + "A" + "b", {"", "b"}},  // 65 bytes: past the cap
      {"\x1b[" + std::string(98, ';') + "A" + "b", {"", "b"}},
      {"\x1b[" + std::string(70, '1') + "\r", {"", Chr1(13)}},  // broken off past the cap
      {"\x1b[" + std::string(70, ' ') + "~b", {"", "b"}},       // intermediates past the cap
      {"\x1bO5C" + std::string("b"), {Ext(116), "b"}},
      {"\x1bO12345A", {"", "A"}},  // SS3 takes four digits at most
      {"\xe2\x94\x82\xe2\x94" + std::string("b"), {Chr1(179), "", "b"}},
  };
  for (const Case& c : cases) {
    auto whole = DecodeChunked(c.bytes, {});
    std::vector<std::string> keys;
    for (const Keystroke& k : whole) keys.push_back(k.keyString);
    EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.bytes);
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      ASSERT_EQ(DecodeChunked(c.bytes, {cut}), whole) << c.bytes.size() << " bytes cut at " << cut;
    }
  }
}

Keystroke MouseEvent(Mouse::Button button, Mouse::Action action, int row, int column,
                     int modifiers = 0) {
  Keystroke k;
  k.event = KeyEvent::kMouse;
  k.mouse = {button,
             action,
             row,
             column,
             (modifiers & 1) != 0,
             (modifiers & 2) != 0,
             (modifiers & 4) != 0};
  return k;
}

// X10 and normal tracking: ESC [ M, then button, column and row, each plus 32.
std::string X10(int button, int column, int row) {
  return std::string("\x1b[M") + static_cast<char>(button + 32) + static_cast<char>(column + 32) +
         static_cast<char>(row + 32);
}

constexpr int kShiftBit = 1, kAltBit = 2, kCtrlBit = 4;
using Button = Mouse::Button;
using Action = Mouse::Action;

struct MouseCase {
  std::string bytes;
  Keystroke mouse;
};

const MouseCase kMice[] = {
    // SGR (xterm mode 1006): CSI < button;column;row, M for a press or motion, m for a release.
    {"\x1b[<0;10;5M", MouseEvent(Button::kLeft, Action::kPress, 5, 10)},
    {"\x1b[<0;10;5m", MouseEvent(Button::kLeft, Action::kRelease, 5, 10)},
    {"\x1b[<1;3;4M", MouseEvent(Button::kMiddle, Action::kPress, 4, 3)},
    {"\x1b[<2;1;1M", MouseEvent(Button::kRight, Action::kPress, 1, 1)},
    {"\x1b[<2;1;1m", MouseEvent(Button::kRight, Action::kRelease, 1, 1)},
    {"\x1b[<64;7;8M", MouseEvent(Button::kWheelUp, Action::kPress, 8, 7)},
    {"\x1b[<65;7;8M", MouseEvent(Button::kWheelDown, Action::kPress, 8, 7)},
    {"\x1b[<66;7;8M", MouseEvent(Button::kNone, Action::kPress, 8, 7)},   // wheel left
    {"\x1b[<32;2;3M", MouseEvent(Button::kLeft, Action::kMotion, 3, 2)},  // a drag
    {"\x1b[<35;2;3M", MouseEvent(Button::kNone, Action::kMotion, 3, 2)},  // no button held
    {"\x1b[<128;2;3M", MouseEvent(Button::kNone, Action::kPress, 3, 2)},  // button 8
    {"\x1b[<4;1;2M", MouseEvent(Button::kLeft, Action::kPress, 2, 1, kShiftBit)},
    {"\x1b[<8;1;2M", MouseEvent(Button::kLeft, Action::kPress, 2, 1, kAltBit)},
    {"\x1b[<16;1;2M", MouseEvent(Button::kLeft, Action::kPress, 2, 1, kCtrlBit)},
    {"\x1b[<30;300;250M",
     MouseEvent(Button::kRight, Action::kPress, 250, 300, kShiftBit | kAltBit | kCtrlBit)},
    // X10 and normal tracking (mode 1000): a release names no button.
    {X10(0, 10, 5), MouseEvent(Button::kLeft, Action::kPress, 5, 10)},
    {X10(2, 1, 1), MouseEvent(Button::kRight, Action::kPress, 1, 1)},
    {X10(3, 10, 5), MouseEvent(Button::kNone, Action::kRelease, 5, 10)},
    {X10(64, 4, 4), MouseEvent(Button::kWheelUp, Action::kPress, 4, 4)},
    {X10(65, 4, 4), MouseEvent(Button::kWheelDown, Action::kPress, 4, 4)},
    {X10(33, 4, 4), MouseEvent(Button::kMiddle, Action::kMotion, 4, 4)},
    {X10(16 + 1, 4, 4), MouseEvent(Button::kMiddle, Action::kPress, 4, 4, kCtrlBit)},
    // Past column 95 the bytes are not ASCII, and not UTF-8 either.
    {X10(0, 200, 180), MouseEvent(Button::kLeft, Action::kPress, 180, 200)},
    {X10(0, 223, 223), MouseEvent(Button::kLeft, Action::kPress, 223, 223)},
    {X10(0, 95, 1), MouseEvent(Button::kLeft, Action::kPress, 1, 95)},  // DEL is a column
    // urxvt (mode 1015): CSI button+32;column;row M.
    {"\x1b[32;10;5M", MouseEvent(Button::kLeft, Action::kPress, 5, 10)},
    {"\x1b[35;10;5M", MouseEvent(Button::kNone, Action::kRelease, 5, 10)},
    {"\x1b[96;1;1M", MouseEvent(Button::kWheelUp, Action::kPress, 1, 1)},
    {"\x1b[65;1;1M", MouseEvent(Button::kMiddle, Action::kMotion, 1, 1)},
    {"\x1b[36;1000;2M", MouseEvent(Button::kLeft, Action::kPress, 2, 1000, kShiftBit)},
};

TEST(Keys, MouseReportsDecodeInEveryEncoding) {
  for (const MouseCase& m : kMice) {
    for (bool utf8 : {true, false}) {
      DecodeOptions options;
      options.utf8 = utf8;
      auto keys = DecodeAll(m.bytes, options);
      ASSERT_EQ(keys.size(), 1u) << testing::PrintToString(m.bytes);
      EXPECT_EQ(keys[0], m.mouse) << testing::PrintToString(m.bytes);
      EXPECT_FALSE(keys[0].IsKeyPress());
    }
  }
}

TEST(Keys, MouseReportsSplitAnywhereDecodeTheSame) {
  std::string all;
  std::vector<Keystroke> expected;
  for (const MouseCase& m : kMice) {
    all += m.bytes + "z";
    expected.push_back(m.mouse);
    expected.push_back(Keystroke{KeyEvent::kKey, "z"});
  }
  ASSERT_EQ(DecodeChunked(all, {}), expected);
  for (std::size_t cut = 1; cut < all.size(); ++cut) {
    ASSERT_EQ(DecodeChunked(all, {cut}), expected) << "cut at " << cut;
  }
  std::vector<std::size_t> everyByte;
  for (std::size_t i = 1; i < all.size(); ++i) everyByte.push_back(i);
  EXPECT_EQ(DecodeChunked(all, everyByte), expected);
}

// A parameter byte after an intermediate byte makes a sequence malformed:
// a terminal's parser ignores it through its final byte, and so does the
// decoder, with no Alt+[ and nothing of it typed. Terminals send SGR mouse
// reports with negative positions when dragging outside the window.
TEST(Keys, MalformedControlSequencesAreIgnoredThroughTheirFinalByte) {
  for (std::string bytes : {"\x1b[1 2H", "\x1b[<0;-8;-5M", "\x1b[<32;-1;20M", "\x1b[<0;3;-2m",
                            "\x1b[ 1;2A", "\x1b[?1 ;2c"}) {
    bytes += "z";
    EXPECT_EQ(DecodeAll(bytes), std::vector<Keystroke>{DecodeAll("z")})
        << testing::PrintToString(bytes);
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < bytes.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(DecodeChunked(bytes, everyByte), DecodeAll("z")) << testing::PrintToString(bytes);
  }
}

// A report the program cannot read is swallowed: never a key, and what
// follows it is read as usual.
TEST(Keys, MalformedMouseReportsAreNoKeys) {
  struct Case {
    std::string bytes;
    std::vector<std::string> after;  // key strings after the report
  } cases[] = {
      {"\x1b[<0;10M", {"z"}},     // a parameter short
      {"\x1b[<0;1;1;1M", {"z"}},  // one too many
      {"\x1b[<0;0;5M", {"z"}},    // column 0
      {"\x1b[<0;5;0m", {"z"}},    // row 0
      {"\x1b[<;1;1M", {"z"}},     // no button
      {"\x1b[<0:1;1;1M", {"z"}},  // a sub-parameter
      {"\x1b[<256;1;1M", {"z"}},  // no such button value
      {"\x1b[5;1;1M", {"z"}},     // urxvt's button below 32
      {"\x1b[1;2M", {"z"}},       // two parameters
      {"\x1b[32;1;1;1M", {"z"}},
      {X10(0, 0, 5), {"z"}},              // column 0
      {"\x1b[M \x1b[A", {Ext(72), "z"}},  // cut short by a key
      {"\x1b[M\r", {Chr1(13), "z"}},
      {"\x1b[M !\t", {Chr1(9), "z"}},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes + "z";
    auto keys = DecodeAll(bytes);
    ASSERT_GT(keys.size(), c.after.size()) << testing::PrintToString(bytes);
    std::size_t reports = keys.size() - c.after.size();
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].IsKeyPress(), i >= reports) << testing::PrintToString(bytes) << " at " << i;
      if (i >= reports) {
        EXPECT_EQ(keys[i].keyString, c.after[i - reports]);
      }
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < bytes.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(DecodeChunked(bytes, everyByte), keys) << testing::PrintToString(bytes);
  }
  // A report cut off by the end of the input is decided all the same.
  struct Start {
    std::string_view bytes;
    bool keyPress;  // urxvt's form cut short might as well be a key cut short
  } starts[] = {{"\x1b[M", false},    {"\x1b[M ", false}, {"\x1b[M !", false},
                {"\x1b[<0;1", false}, {"\x1b[<", false},  {"\x1b[32;1;", true}};
  for (const Start& start : starts) {
    EXPECT_EQ(DecodeKey(start.bytes, false).consumed, 0u) << testing::PrintToString(start.bytes);
    Decoded d = DecodeKey(start.bytes, true);
    EXPECT_EQ(d.consumed, start.bytes.size()) << testing::PrintToString(start.bytes);
    EXPECT_EQ(d.keystroke.IsKeyPress(), start.keyPress) << testing::PrintToString(start.bytes);
    EXPECT_EQ(d.keystroke.keyString, "") << testing::PrintToString(start.bytes);
  }
}

TEST(Keys, ChunkingDoesNotChangeTheKeys) {
  std::string all;
  for (const KeyCase& k : kKeys) {
    const std::string& bytes = k.bytes;
    // A lone ESC followed by more input is a prefix: keep the stream unambiguous.
    if (bytes == "\x1b" || bytes == "\x1b[" || bytes == "\x1bO") continue;
    all += bytes;
  }
  std::vector<Keystroke> whole = DecodeChunked(all, {});
  std::vector<std::size_t> everyByte;
  for (std::size_t i = 1; i < all.size(); ++i) everyByte.push_back(i);
  EXPECT_EQ(DecodeChunked(all, everyByte), whole);
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i < all.size(); ++i) {
      if (random() % 4 == 0) cuts.push_back(i);
    }
    EXPECT_EQ(DecodeChunked(all, cuts), whole) << "round " << round;
  }
}

}  // namespace
}  // namespace colordemo
