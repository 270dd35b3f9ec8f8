/*
 * Turns the first bytes of terminal input into one keystroke and says how many bytes it used.
 * DecodeKey picks a path by the first byte or two: plain byte, UTF-8 character, CSI, SS3, string
 * reply or Alt+key. The sequence paths reduce what they read to a named key and modifier bits,
 * which CodeWith and ExtendedKey turn into a PC key string. No state is kept between calls: a
 * result with 0 bytes consumed asks the caller to come back with the same bytes and more.
 * DecodeAll repeats this over a complete input.
 */
#include "console/keys.h"

#include <array>
#include <cctype>

#include "console/cp437.h"

namespace colordemo {

namespace {

constexpr char kEsc = 0x1B;

// Keys without a character code and the PC extended codes of their plain,
// Shift, Ctrl and Alt forms (0: the PC has none).
struct NamedKey {
  // A 0 needs no special test later, because ExtendedKey gives the empty string for it.
  int plain, shift, ctrl, alt;
};

// Codes above 140 may stand in these tables, but ExtendedKey does not list them: Ctrl+Up (141) is
// a press with an empty key string.
constexpr NamedKey kUp{72, 72, 141, 152};
constexpr NamedKey kDown{80, 80, 145, 160};
constexpr NamedKey kRight{77, 77, 116, 157};
constexpr NamedKey kLeft{75, 75, 115, 155};
constexpr NamedKey kHome{71, 71, 119, 151};
constexpr NamedKey kEnd{79, 79, 117, 159};
constexpr NamedKey kPgUp{73, 73, 132, 153};
constexpr NamedKey kPgDn{81, 81, 118, 161};
constexpr NamedKey kIns{82, 82, 146, 162};
constexpr NamedKey kDel{83, 83, 147, 163};
constexpr NamedKey kKeypad5{76, 76, 143, 0};
constexpr NamedKey kShiftTab{15, 15, 15, 165};
// Index 0 is F1. The codes of F11 and F12 do not follow on from F10's, so they are looked up and
// not computed.
constexpr std::array<NamedKey, 12> kFunctionKeys = {{
    {59, 84, 94, 104},
    {60, 85, 95, 105},
    {61, 86, 96, 106},
    {62, 87, 97, 107},
    {63, 88, 98, 108},
    {64, 89, 99, 109},
    {65, 90, 100, 110},
    {66, 91, 101, 111},
    {67, 92, 102, 112},
    {68, 93, 103, 113},
    {133, 135, 137, 139},
    {134, 136, 138, 140},
}};

// The bits match xterm's modifier parameter less 1, so ModifierBits only subtracts and masks.
enum Modifier { kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8 };

// The PC applies one modifier to a combination: Alt before Ctrl before Shift.
int CodeWith(const NamedKey& key, int modifiers) {
  if (modifiers & (kAlt | kMeta)) return key.alt;
  if (modifiers & kCtrl) return key.ctrl;
  if (modifiers & kShift) return key.shift;
  return key.plain;
}

Keystroke Key(std::string keyString) {
  return Keystroke{KeyEvent::kKey, std::move(keyString)};
}
// Still a key press, with an empty key string: the bytes were understood or used up, but there is
// nothing to type.
Keystroke NoKey() {
  return Key({});
}
Keystroke Reply() {
  return Keystroke{KeyEvent::kReply, {}};
}
Decoded Done(std::size_t consumed, Keystroke keystroke) {
  return Decoded{consumed, std::move(keystroke)};
}
// The zero in `consumed` is the signal to wait, so finished results must consume at least one
// byte.
Decoded NeedMore() {
  return Decoded{};
}

Keystroke Named(const NamedKey& key, int modifiers) {
  return Key(ExtendedKey(CodeWith(key, modifiers)));
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8.
int ModifierBits(int parameter) {
  // A missing parameter reads as 0 and means no modifiers, as does 1. For example 6 gives 5, Shift
  // and Ctrl. Bits above Meta are masked off.
  return parameter > 1 ? (parameter - 1) & 0xF : 0;
}

// Alt with a character key gives the key's scan code on a PC.
int AltCode(unsigned char ch) {
  // Scan codes run on along a keyboard row, so the place in the row is added to the row's first
  // code: 'd' is at 2 in the second row, giving 30 + 2 = 32.
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kFirstCode[] = {16, 30, 44};
  unsigned char lower = static_cast<unsigned char>(std::tolower(ch));
  for (int r = 0; r < 3; ++r) {
    if (auto at = kRows[r].find(static_cast<char>(lower)); at != std::string_view::npos) {
      return kFirstCode[r] + static_cast<int>(at);
    }
  }
  if (ch >= '1' && ch <= '9') return 120 + (ch - '1');
  // Of the codes below, ExtendedKey lists only 129 to 131; the others end as a press with an empty
  // key string.
  switch (ch) {
    case '0':
      return 129;
    case '-':
      return 130;
    case '=':
      return 131;
    case '[':
      return 26;
    case ']':
      return 27;
    case ';':
      return 39;
    case '\'':
      return 40;
    case '`':
      return 41;
    case '\\':
      return 43;
    case ',':
      return 51;
    case '.':
      return 52;
    case '/':
      return 53;
    case '\r':
      return 28;
    case '\t':
      return 165;
    case 0x7F:
    case 0x08:
      return 14;
    default:
      return 0;
  }
}

Keystroke AltKey(unsigned char ch) {
  if (ch == ' ') return Key(PlainKey(' '));
  // Ctrl+Alt+letter arrives as ESC and a control byte, so byte 1 is turned back into 'a' and gives
  // code 30. Tab, Enter and Backspace share their bytes with Ctrl+I, Ctrl+M and Ctrl+H and are
  // kept as themselves.
  if (ch >= 1 && ch <= 26 && ch != '\t' && ch != '\r' && ch != 0x08) ch = 'a' + (ch - 1);
  return Key(ExtendedKey(AltCode(ch)));
}

struct Csi {
  // These are views into the caller's bytes and must not outlive them.
  std::string_view params;  // parameter bytes, including a private marker
  std::string_view intermediates;
  char final = 0;
  std::size_t length = 0;  // bytes from ESC to the final byte
};

// Numeric parameters, each with up to four colon-separated parts (the
// kitty keyboard protocol uses them); any past those limits are dropped.
// Fixed storage: decoding a key allocates nothing.
struct Numbers {
  explicit Numbers(std::string_view params);
  std::size_t size() const { return count; }
  // Unchecked: `i` must be below 16. A parameter that was left empty reads as 0, where Part can
  // tell it from a written 0.
  int operator[](std::size_t i) const { return values[i][0]; }
  // Part `part` of parameter `i`; `fallback` where it is missing.
  int Part(std::size_t i, std::size_t part, int fallback = 0) const {
    return i < count && part < parts[i] && present[i][part] ? values[i][part] : fallback;
  }

  std::array<std::array<int, 4>, 16> values{};
  std::array<std::array<bool, 4>, 16> present{};
  std::array<std::size_t, 16> parts{};
  // Starts at 1 because an empty parameter string still counts as one empty parameter, which keeps
  // index 0 valid.
  std::size_t count = 1;
};

// Reads in one pass: "97:65;5:1" gives two parameters, the first with parts 97 and 65, the second
// with 5 and 1. Characters other than digits, ';' and ':' are passed over.
Numbers::Numbers(std::string_view params) {
  parts[0] = 1;
  std::size_t part = 0;
  bool dropping = false;
  for (char c : params) {
    if (c == ';') {
      // Once 16 parameters are held, later digits are dropped, or they would run on into the
      // sixteenth. Below that limit a new parameter also ends the dropping begun by a fifth part.
      dropping = count == values.size();
      if (!dropping) parts[count++] = 1;
      part = 0;
    } else if (c == ':') {
      dropping = dropping || part + 1 == values[0].size();
      if (!dropping) parts[count - 1] = ++part + 1;
    } else if (c >= '0' && c <= '9' && !dropping) {
      int& n = values[count - 1][part];
      present[count - 1][part] = true;
      // The test stops growth at 99999999 at most, so a long run of digits cannot overflow an int.
      if (n < 10000000) n = n * 10 + (c - '0');
    }
  }
}

Keystroke Release() {
  return Keystroke{KeyEvent::kRelease, {}};
}

// The kitty keyboard protocol's functional key codes used below.
enum KittyCode : int {
  kCapsLock = 57358,
  kNumLock = 57360,
  kPause = 57362,
  kKeypad0 = 57399,
  kKeypadBegin = 57427,
  kLeftShift = 57441,
  kIsoLevel5Shift = 57454,
  kPrivateUse = 57344,
};

// Ctrl with a character key, as the PC gives it.
Keystroke CtrlKey(char32_t code) {
  // Ctrl+A to Ctrl+Z are the codes 1 to 26.
  if (code >= 'a' && code <= 'z') return Key(PlainKey(static_cast<int>(code - 'a' + 1)));
  switch (code) {
    case '[':
      return Key(PlainKey(27));
    case '\\':
      return Key(PlainKey(28));
    case ']':
      return Key(PlainKey(29));
    case '6':
      return Key(PlainKey(30));
    case '-':
      return Key(PlainKey(31));
    case '2':
    case '@':
      return Key(ExtendedKey(3));
    case ' ':
      return Key(PlainKey(' '));
    default:
      return NoKey();
  }
}

// A key of the kitty keyboard protocol: CSI code[:shifted[:base]] ;
// mods[:event] ; text u.
Keystroke KittyKey(const Numbers& n) {
  int code = n.Part(0, 0);
  // Kitty has Super at 8 and Meta at 32, where xterm has Meta at 8.
  int bits = n.Part(1, 0, 1) - 1;
  // Shift, Alt and Ctrl have the same bits in both protocols. Meta counts as Alt: parameter 33
  // gives bit 32 and so kAlt. Super is ignored.
  int modifiers = (bits & 7) | (bits & 32 ? kAlt : 0);
  // 1 is a press, 2 a repeat and 3 a release; a missing event is a press.
  int event = n.Part(1, 1, 1);
  bool shift = modifiers & kShift, alt = modifiers & (kAlt | kMeta), ctrl = modifiers & kCtrl;
  bool modifierKey =
      (code >= kLeftShift && code <= kIsoLevel5Shift) || (code >= kCapsLock && code <= kNumLock);
  // Tested before the general release check because a repeat of a modifier key must not count as a
  // press either, while repeats of other keys do.
  if (modifierKey) return event == 1 ? Keystroke{KeyEvent::kModifier, {}} : Release();
  if (event == 3) return Release();
  switch (code) {
    case 27:
      // ExtendedKey does not list 1, and likewise not 28, 165, 148 or 14 below, so these
      // combinations are presses with an empty key string.
      return Key(alt ? ExtendedKey(1) : PlainKey(27));
    case 13:
      return Key(alt ? ExtendedKey(28) : PlainKey(13));
    case 9:
      if (alt) return Key(ExtendedKey(165));
      if (ctrl) return Key(ExtendedKey(148));
      return Key(shift ? ExtendedKey(15) : PlainKey(9));
    case 127:
      if (alt) return Key(ExtendedKey(14));
      // Ctrl+Backspace is 127 on the PC and Backspace alone is 8, while the protocol names the key
      // itself 127.
      return Key(PlainKey(ctrl ? 127 : 8));
    case kPause:
      return ctrl ? Keystroke{KeyEvent::kBreak, {}} : NoKey();
    default:
      break;
  }
  if (code >= kKeypad0 && code <= kKeypadBegin) {
    // Keypad keys: digits and operators, or the grey keys' twins.
    static constexpr std::string_view kCharacters = "0123456789./*-+\r=,";
    int index = code - kKeypad0;
    if (index < static_cast<int>(kCharacters.size())) {
      char ch = kCharacters[static_cast<std::size_t>(index)];
      if (alt || ctrl) return NoKey();
      return Key(PlainKey(static_cast<unsigned char>(ch)));
    }
    // The order follows the key codes after the 18 characters above: 57417 has index 18 and is
    // kLeft at 0. The 11 entries reach exactly to kKeypadBegin.
    static const NamedKey kGrey[] = {kLeft, kRight, kUp,  kDown, kPgUp,   kPgDn,
                                     kHome, kEnd,   kIns, kDel,  kKeypad5};
    return Named(kGrey[index - static_cast<int>(kCharacters.size())], modifiers);
  }
  // The remaining private-use codes are keys with no PC code here. A missing key code reads as 0
  // and ends here too.
  if (code >= kPrivateUse || code < 32) return NoKey();
  if (alt) return code < 128 ? AltKey(static_cast<unsigned char>(code)) : NoKey();
  if (ctrl) return CtrlKey(static_cast<char32_t>(code));
  // The text the key produced, when the terminal reports it; else the key.
  int text = n.Part(2, 0, 0);
  char32_t ch = text != 0 ? static_cast<char32_t>(text) : static_cast<char32_t>(code);
  // Without reported text the code is that of the unshifted key, so Shift+a arrives as 97 and
  // becomes 65.
  if (text == 0 && shift && ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
  // A character outside code page 437 cannot be put into a one-byte key string, so it gives an
  // empty one.
  auto cp437 = UnicodeToCp437(ch);
  return cp437 ? Key(PlainKey(*cp437)) : NoKey();
}

// The numbers skip 16 and 22, so the offset grows after each gap: 15 is F5 at index 4, 17 is F6 at
// index 5 and 23 is F11 at index 10.
Keystroke TildeKey(int number, int modifiers) {
  switch (number) {
    case 1:
    case 7:
      return Named(kHome, modifiers);
    case 2:
      return Named(kIns, modifiers);
    case 3:
      return Named(kDel, modifiers);
    case 4:
    case 8:
      return Named(kEnd, modifiers);
    case 5:
      return Named(kPgUp, modifiers);
    case 6:
      return Named(kPgDn, modifiers);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return Named(kFunctionKeys[number - 11], modifiers);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return Named(kFunctionKeys[number - 12], modifiers);
    case 23:
    case 24:
      return Named(kFunctionKeys[number - 13], modifiers);
    // Shift+F3 ... F10 of the Linux console and rxvt (their F13-F20).
    case 25:
    case 26:
      // 25 gives index 2, F3. Shift is added because the number alone stands for the shifted key.
      return Named(kFunctionKeys[number - 23], modifiers | kShift);
    case 28:
    case 29:
      return Named(kFunctionKeys[number - 24], modifiers | kShift);
    case 31:
    case 32:
    case 33:
    case 34:
      return Named(kFunctionKeys[number - 25], modifiers | kShift);
    default:
      return NoKey();
  }
}

// A cursor, keypad or F1-F4 key named by a final letter.
std::optional<Keystroke> LetterKey(char final, int modifiers) {
  switch (final) {
    case 'A':
      return Named(kUp, modifiers);
    case 'B':
      return Named(kDown, modifiers);
    case 'C':
      return Named(kRight, modifiers);
    case 'D':
      return Named(kLeft, modifiers);
    case 'H':
      return Named(kHome, modifiers);
    case 'F':
      return Named(kEnd, modifiers);
    case 'E':
      return Named(kKeypad5, modifiers);
    case 'P':
      return Named(kFunctionKeys[0], modifiers);
    case 'Q':
      return Named(kFunctionKeys[1], modifiers);
    case 'R':
      return Named(kFunctionKeys[2], modifiers);
    case 'S':
      return Named(kFunctionKeys[3], modifiers);
    case 'Z':
      return Named(kShiftTab, modifiers);
    default:
      return std::nullopt;
  }
}

Keystroke InterpretCsi(const Csi& csi, const DecodeOptions& options) {
  // A private marker or an intermediate byte marks a terminal's answer, so this is settled before
  // any number is read as a key.
  char marker = csi.params.empty() ? 0 : csi.params.front();
  if (marker == '?' || marker == '>' || marker == '<' || marker == '=' ||
      !csi.intermediates.empty()) {
    return Reply();
  }
  Numbers n(csi.params);
  int second = n.size() > 1 ? n[1] : 0;
  // Comes before the release check because KittyKey judges the event itself, with its own rule for
  // modifier keys.
  if (csi.final == 'u') return KittyKey(n);
  // For example CSI 1;1:3 A is the Up key let go.
  if (n.Part(1, 1, 1) == 3) return Release();  // kitty: a key let go
  switch (csi.final) {
    case '~':
      return TildeKey(n[0], ModifierBits(second));
    // rxvt puts the modifiers into the final byte.
    case '$':
      return TildeKey(n[0], kShift);
    case '^':
      return TildeKey(n[0], kCtrl);
    case '@':
      return TildeKey(n[0], kCtrl | kShift);
    case 'a':
      return Named(kUp, kShift);
    case 'b':
      return Named(kDown, kShift);
    case 'c':
      return Named(kRight, kShift);
    case 'd':
      return Named(kLeft, kShift);
    case 'G':
      return Named(kKeypad5, ModifierBits(second));
    case 'I':
    case 'O':
      return Reply();  // focus reports
    case 'R':
      // CSI 1;2 R can be row 1, column 2 or Shift+F3, and the bytes do not tell which: only the
      // caller's option does. Without it the code goes on to LetterKey.
      if (options.expectCursorReport && n.size() == 2) {
        return Keystroke{KeyEvent::kCursorReport, {}, n[0], n[1]};
      }
      break;
    case 'n':
    case 'y':
      return Reply();
    default:
      break;
  }
  // CSI 1;m X, or CSI m X from terminals that drop the leading 1.
  int modifiers = ModifierBits(n.size() > 1 ? second : n[0]);
  if (auto key = LetterKey(csi.final, modifiers)) return *key;
  return NoKey();
}

Decoded DecodeCsi(std::string_view bytes, bool noMoreBytes, const DecodeOptions& options) {
  // bytes starts with ESC [.
  constexpr std::size_t kMaxSequence = 64;
  // Must come before the general scan, where the second '[' would count as a final byte and leave
  // the letter to be typed.
  if (bytes.size() >= 3 && bytes[2] == '[') {  // Linux console F1-F5: CSI [ A-E
    if (bytes.size() < 4) return noMoreBytes ? Done(3, NoKey()) : NeedMore();
    char letter = bytes[3];
    if (letter >= 'A' && letter <= 'E') return Done(4, Named(kFunctionKeys[letter - 'A'], 0));
    return Done(4, NoKey());
  }
  std::size_t i = 2;
  // 0 means the parameters have not ended yet; a real end is never below 2.
  std::size_t paramsEnd = 0;
  // A sequence that has not ended within kMaxSequence bytes is dropped
  // there, however the bytes arrived.
  for (; i < bytes.size() && i < kMaxSequence; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (paramsEnd == 0 && c >= 0x30 && c <= 0x3F) continue;
    if (paramsEnd == 0) paramsEnd = i;
    // After a private marker '$' is a true intermediate, as in the mode report CSI ? mode ; value
    // $ y, and must not end the sequence.
    bool privateParams = i > 2 && bytes[2] >= '<' && bytes[2] <= '?';
    // rxvt's Shift form ends in '$', which is otherwise an intermediate byte.
    if (c == '$' && !privateParams && i == paramsEnd) {
      // CSI 3 $ is Shift+Del: the '$' itself serves as the final byte.
      return Done(i + 1, InterpretCsi({bytes.substr(2, i - 2), {}, '$', i + 1}, options));
    }
    // Intermediate bytes lie between the parameters and the final byte; `paramsEnd` is set by now,
    // so a later digit is no longer a parameter.
    if (c >= 0x20 && c <= 0x2F) continue;
    if (c >= 0x40 && c <= 0x7E) {
      Csi csi{bytes.substr(2, paramsEnd - 2), bytes.substr(paramsEnd, i - paramsEnd),
              static_cast<char>(c), i + 1};
      Keystroke keystroke = InterpretCsi(csi, options);
      // InterpretCsi sees only the parts, so the whole answer from ESC to the final byte is filled
      // in here.
      if (keystroke.event == KeyEvent::kReply) keystroke.keyString = bytes.substr(0, i + 1);
      return Done(i + 1, std::move(keystroke));
    }
    // Not a sequence after all: ESC [ was Alt+[, and the rest is read anew.
    return Done(2, AltKey('['));
  }
  // Asked before `noMoreBytes`, so the cut falls at the same byte whether the input came in one
  // read or several.
  if (i == kMaxSequence) return Done(kMaxSequence, NoKey());
  // ESC [ alone was typed as Alt+[. Anything longer is used up whole, so that its digits do not
  // turn into typed text.
  if (noMoreBytes) return bytes.size() == 2 ? Done(2, AltKey('[')) : Done(bytes.size(), NoKey());
  return NeedMore();
}

Decoded DecodeSs3(std::string_view bytes, bool noMoreBytes) {
  // bytes starts with ESC O; some terminals put a modifier digit in between.
  std::size_t i = 2;
  int modifier = 0;
  // At most four digits are read, which bounds both the number and the wait for a final letter.
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i < 6) {
    modifier = modifier * 10 + (bytes[i] - '0');
    ++i;
  }
  if (i >= bytes.size()) {
    if (!noMoreBytes) return NeedMore();
    // Alt+O gives 16 + 8 = 24, from the ninth place in the top row.
    return i == 2 ? Done(2, AltKey('O')) : Done(i, NoKey());
  }
  char final = bytes[i];
  // ESC O 2 P has modifier 2, hence Shift, and gives 84 for Shift+F1.
  if (auto key = LetterKey(final, ModifierBits(modifier))) return Done(i + 1, *key);
  switch (final) {
    case 'a':
      return Done(i + 1, Named(kUp, kCtrl));
    case 'b':
      return Done(i + 1, Named(kDown, kCtrl));
    case 'c':
      return Done(i + 1, Named(kRight, kCtrl));
    case 'd':
      return Done(i + 1, Named(kLeft, kCtrl));
    case 'M':
      return Done(i + 1, Key(PlainKey(13)));  // keypad Enter
    default:
      break;
  }
  // Application keypad: SS3 j-y are * + , - . / 0-9.
  if (final >= 'j' && final <= 'y')
    return Done(i + 1, Key(PlainKey("*+,-./0123456789"[final - 'j'])));
  // The unknown letter is consumed with its prefix, so it is not typed.
  return Done(i + 1, NoKey());
}

// OSC, DCS and APC strings end with ST (ESC \) or BEL.
Decoded DecodeStringReply(std::string_view bytes, bool noMoreBytes) {
  constexpr std::size_t kMaxString = 512;
  for (std::size_t i = 2; i < bytes.size() && i < kMaxString; ++i) {
    // An ESC that is the last byte so far does not end the string: its backslash may still be on
    // the way, and the scan starts over when more bytes arrive.
    std::size_t end = bytes[i] == '\a'                                                   ? i + 1
                      : bytes[i] == kEsc && i + 1 < bytes.size() && bytes[i + 1] == '\\' ? i + 2
                                                                                         : 0;
    if (end != 0) return Done(end, Keystroke{KeyEvent::kReply, std::string(bytes.substr(0, end))});
  }
  // A terminator that starts within the cap was found above. A string cut here, or unfinished
  // below, is a reply without its bytes.
  if (bytes.size() >= kMaxString) return Done(kMaxString, Reply());
  if (noMoreBytes) return Done(bytes.size(), Reply());
  return NeedMore();
}

// 0 marks a byte that cannot start a character: a continuation byte, 0xC0 and 0xC1, which could
// only start overlong forms, and leads beyond U+10FFFF.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

Decoded DecodeUtf8(std::string_view bytes, bool noMoreBytes) {
  auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = Utf8Length(lead);
  if (length == 0) return Done(1, NoKey());
  // Keeps the lead's payload bits: five for two bytes, four for three, three for four. C3 A9
  // starts with 3 and ends as (3 << 6) | 0x29 = 0xE9.
  char32_t cp = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    // The loop checks the bytes that are there first, so a malformed character is reported at once
    // and only a correct beginning waits.
    if (i >= bytes.size()) return noMoreBytes ? Done(i, NoKey()) : NeedMore();
    auto c = static_cast<unsigned char>(bytes[i]);
    // The second byte's range rules out overlong forms and surrogates.
    unsigned char low = 0x80, high = 0xBF;
    if (i == 1 && lead == 0xE0) low = 0xA0;
    if (i == 1 && lead == 0xED) high = 0x9F;
    if (i == 1 && lead == 0xF0) low = 0x90;
    if (i == 1 && lead == 0xF4) high = 0x8F;
    // The offending byte is not consumed and starts the next keystroke: C3 41 gives an empty key
    // and then 'A'.
    if (c < low || c > high) return Done(i, NoKey());
    cp = (cp << 6) | (c & 0x3F);
  }
  auto code = UnicodeToCp437(cp);
  return Done(length, code ? Key(PlainKey(*code)) : NoKey());
}

Keystroke PlainByte(unsigned char c, const DecodeOptions& options) {
  if (c == 0) return Key(ExtendedKey(3));  // Ctrl+2
  // A terminal in raw mode sends CR for Enter, so LF there is Ctrl+J and stays 10.
  if (c == '\n') return Key(PlainKey(options.lfIsEnter ? 13 : 10));
  // Many terminals send 0x7F for Backspace, where the PC has 8.
  if (c == 0x7F) return Key(PlainKey(8));  // Backspace
  return Key(PlainKey(c));
}

}  // namespace

std::string PlainKey(int code) {
  return std::string(1, static_cast<char>(code));
}

// The empty result is how unsupported keys are reported, so callers may pass in any code from the
// tables, 0 included.
std::string ExtendedKey(int code) {
  bool listed = code == 3 || (code >= 15 && code <= 25) || (code >= 30 && code <= 38) ||
                (code >= 44 && code <= 50) || (code >= 59 && code <= 68) ||
                (code >= 71 && code <= 73) || code == 75 || code == 77 ||
                (code >= 79 && code <= 140);
  if (!listed) return {};
  // The braces build the string from two separate characters; a C string would end at the leading
  // 0.
  return std::string{'\0', static_cast<char>(code)};
}

// Reads the first byte unchecked, so `bytes` must not be empty.
Decoded DecodeKey(std::string_view bytes, bool noMoreBytes, const DecodeOptions& options) {
  auto first = static_cast<unsigned char>(bytes[0]);
  if (first >= 0x80) {
    if (options.utf8) return DecodeUtf8(bytes, noMoreBytes);
    auto code = UnicodeToCp437(first);  // an 8-bit locale: take the byte as Latin-1
    return Done(1, code ? Key(PlainKey(*code)) : NoKey());
  }
  if (first != kEsc) return Done(1, PlainByte(first, options));
  // A lone ESC may be the Esc key or the start of a sequence, and only the caller's word that
  // nothing follows decides it.
  if (bytes.size() == 1) return noMoreBytes ? Done(1, Key(PlainKey(27))) : NeedMore();
  auto second = static_cast<unsigned char>(bytes[1]);
  switch (second) {
    case '[':
      return DecodeCsi(bytes, noMoreBytes, options);
    case 'O':
      return DecodeSs3(bytes, noMoreBytes);
    case kEsc:
      // Only the first ESC is consumed, as the second may start a sequence of its own: ESC ESC [ A
      // is Esc and then Up.
      return Done(1, Key(PlainKey(27)));  // Esc pressed twice
    case 'P':
    case ']':
    case '_':
      // When no such reply is expected, ESC P falls through to Alt+P, code 25.
      if (options.expectStringReply) return DecodeStringReply(bytes, noMoreBytes);
      break;
    default:
      break;
  }
  if (second >= 0x80) {
    // Alt with a non-ASCII character: no PC code.
    Decoded inner = DecodeKey(bytes.substr(1), noMoreBytes, options);
    // Nothing is consumed, so the ESC stays with the unfinished character until the rest arrives.
    if (inner.consumed == 0) return NeedMore();
    return Done(1 + inner.consumed, NoKey());
  }
  return Done(2, AltKey(second));
}

// Passing true for `noMoreBytes` makes DecodeKey consume at least one byte, which is what ends the
// loop. Presses with an empty key string, releases and replies are kept in the result as well.
std::vector<Keystroke> DecodeAll(std::string_view bytes, const DecodeOptions& options) {
  std::vector<Keystroke> keys;
  while (!bytes.empty()) {
    Decoded d = DecodeKey(bytes, true, options);
    keys.push_back(std::move(d.keystroke));
    bytes.remove_prefix(d.consumed);
  }
  return keys;
}

}  // namespace colordemo
