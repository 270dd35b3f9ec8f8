#include "console/input/keys.h"

#include <array>
#include <optional>

#include "console/input/key_codes.h"
#include "console/input/key_table.h"
#include "console/screen/cp437.h"

namespace colordemo {

namespace {

using key_table::Introducer;
using key_table::kAlt;
using key_table::kCtrl;
using key_table::kMeta;
using key_table::kShift;

constexpr char kEsc = 0x1B;

Keystroke Key(std::string keyString) {
  return Keystroke{KeyEvent::kKey, std::move(keyString)};
}
Keystroke NoKey() {
  return Key({});
}
// A terminal's answer; by default one that nothing reads.
Keystroke Answer(Reply reply = {}) {
  return Keystroke{KeyEvent::kReply, {}, {}, std::move(reply)};
}
Keystroke Release() {
  return Keystroke{KeyEvent::kRelease, {}};
}
Decoded Done(std::size_t consumed, Keystroke keystroke) {
  return Decoded{consumed, std::move(keystroke)};
}
Decoded NeedMore() {
  return Decoded{};
}
// A sequence cut at its cap: what follows is its tail, up to its end.
Decoded Cut(std::size_t consumed, Keystroke keystroke, CutOff cutOff) {
  return Decoded{consumed, std::move(keystroke), false, cutOff};
}
Decoded Skipped(std::size_t consumed, CutOff goesOn) {
  return Decoded{consumed, {}, true, goesOn};
}

// The keystroke of a key table code; kText gives an empty key string.
Keystroke KeyFor(int code) {
  switch (code) {
    case key_table::kBreak:
      return Keystroke{KeyEvent::kBreak, {}};
    case key_table::kModifier:
      return Keystroke{KeyEvent::kModifier, {}};
    case key_table::kReply:
      return Answer();
    default:
      break;
  }
  if (code >= key_codes::Ext(0)) return Key(ExtendedKey(code - key_codes::Ext(0)));
  if (code >= 0) return Key(PlainKey(code));
  return NoKey();
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8.
int ModifierBits(int parameter) {
  return parameter > 1 ? (parameter - 1) & 0xF : 0;
}

// The table lists letter keys by their lower case, as the kitty protocol
// reports them.
int KeyNumber(int code) {
  return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code;
}

Keystroke AltKey(unsigned char ch) {
  // ESC Ctrl+letter is Ctrl+Alt+letter: the PC gives Alt's code.
  if (ch >= 1 && ch <= 26 && ch != '\t' && ch != '\r' && ch != 0x08) ch = 'a' + (ch - 1);
  int number = KeyNumber(ch);
  return KeyFor(key_table::Find(Introducer::kCsi, number, 'u').Code(number, kAlt));
}

struct Csi {
  std::string_view params;  // parameter bytes, including a private marker
  std::string_view intermediates;
  char final = 0;
};

// Numeric parameters, each with up to four colon-separated parts (the
// kitty keyboard protocol uses them); any past those limits are dropped.
// Fixed storage: decoding a key allocates nothing.
struct Numbers {
  explicit Numbers(std::string_view params);
  std::size_t size() const { return count; }
  int operator[](std::size_t i) const { return values[i][0]; }
  // Part `part` of parameter `i`; `fallback` where it is missing.
  int Part(std::size_t i, std::size_t part, int fallback = 0) const {
    return i < count && part < parts[i] && present[i][part] ? values[i][part] : fallback;
  }

  std::array<std::array<int, 4>, 16> values{};
  std::array<std::array<bool, 4>, 16> present{};
  std::array<std::size_t, 16> parts{};
  std::size_t count = 1;
};

Numbers::Numbers(std::string_view params) {
  parts[0] = 1;
  std::size_t part = 0;
  bool dropping = false;
  for (char c : params) {
    if (c == ';') {
      dropping = count == values.size();
      if (!dropping) parts[count++] = 1;
      part = 0;
    } else if (c == ':') {
      dropping = dropping || part + 1 == values[0].size();
      if (!dropping) parts[count - 1] = ++part + 1;
    } else if (c >= '0' && c <= '9' && !dropping) {
      int& n = values[count - 1][part];
      present[count - 1][part] = true;
      if (n < 10000000) n = n * 10 + (c - '0');
    }
  }
}

// A key of the kitty keyboard protocol: CSI code[:shifted[:base]] ;
// mods[:event] ; text u.
Keystroke KittyKey(const Numbers& n) {
  int code = n.Part(0, 0);
  // Kitty has Super at 8 and Meta at 32, where xterm has Meta at 8.
  int bits = n.Part(1, 0, 1) - 1;
  int modifiers = (bits & 7) | (bits & 32 ? kAlt : 0);
  int event = n.Part(1, 1, 1);  // 1 press, 2 repeat, 3 release
  int number = KeyNumber(code);
  int key = key_table::Find(Introducer::kCsi, number, 'u').Code(number, modifiers);
  if (key == key_table::kModifier) return event == 1 ? KeyFor(key) : Release();
  if (event == 3) return Release();
  if (key != key_table::kText) return KeyFor(key);
  // The text the key produced, when the terminal reports it; else the key.
  int text = n.Part(2, 0, 0);
  char32_t ch = text != 0 ? static_cast<char32_t>(text) : static_cast<char32_t>(code);
  if (text == 0 && (modifiers & kShift) && ch >= 'a' && ch <= 'z') ch -= 'a' - 'A';
  auto cp437 = UnicodeToCp437(ch);
  return cp437 ? Key(PlainKey(*cp437)) : NoKey();
}

// xterm's mouse button value: the low two bits the button (3: none, which
// the older encodings send for a release), 4 Shift, 8 Alt, 16 Ctrl, 32
// motion, 64 the wheel, 128 buttons 8-11. Anything out of range is no
// report, and is swallowed as a reply would be.
Keystroke MouseKey(int value, int column, int row, bool released) {
  if (value < 0 || value > 255 || column < 1 || row < 1) return Answer();
  using Button = Mouse::Button;
  using Action = Mouse::Action;
  static constexpr Button kButtons[] = {Button::kLeft, Button::kMiddle, Button::kRight,
                                        Button::kNone};
  static constexpr Button kWheel[] = {Button::kWheelUp, Button::kWheelDown, Button::kNone,
                                      Button::kNone};
  int low = value & 3;
  Button button = value & 128 ? Button::kNone : (value & 64 ? kWheel : kButtons)[low];
  bool buttonless = low == 3 && !(value & (64 | 128));
  Action action = value & 32               ? Action::kMotion
                  : released || buttonless ? Action::kRelease
                                           : Action::kPress;
  Mouse mouse{button, action, row, column, (value & 4) != 0, (value & 8) != 0, (value & 16) != 0};
  return Keystroke{KeyEvent::kMouse, {}, mouse};
}

// SGR (CSI < b;x;y M or m) and urxvt (CSI b;x;y M, b plus 32) reports.
Keystroke MouseFromNumbers(const Numbers& n, int offset, bool released) {
  bool wellFormed = n.size() == 3;
  for (std::size_t i = 0; i < n.size(); ++i) {
    wellFormed = wellFormed && n.parts[i] == 1 && n.present[i][0];
  }
  if (!wellFormed) return Answer();
  return MouseKey(n[0] - offset, n[1], n[2], released);
}

// X10 and normal tracking: ESC [ M and three bytes, each a value plus 32,
// taken as bytes whatever the locale.
Decoded DecodeX10Mouse(std::string_view bytes, bool noMoreBytes) {
  constexpr std::size_t kLength = 6;
  for (std::size_t i = 3; i < kLength; ++i) {
    if (i == bytes.size()) return noMoreBytes ? Done(i, Answer()) : NeedMore();
    // A control byte does not belong to a report: it ends it and is read anew.
    if (static_cast<unsigned char>(bytes[i]) < 0x20) return Done(i, Answer());
  }
  auto value = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]) - 32; };
  return Done(kLength, MouseKey(value(3), value(4), value(5), false));
}

Keystroke InterpretCsi(const Csi& csi, const DecodeOptions& options) {
  char marker = csi.params.empty() ? 0 : csi.params.front();
  bool mouseFinal = (csi.final == 'M' || csi.final == 'm') && csi.intermediates.empty();
  if (marker == '<' && mouseFinal) {
    return MouseFromNumbers(Numbers(csi.params.substr(1)), 0, csi.final == 'm');
  }
  if (marker == '?' || marker == '>' || marker == '<' || marker == '=' ||
      !csi.intermediates.empty()) {
    return Answer(ControlSequenceReply(csi.params, csi.intermediates, csi.final));
  }
  Numbers n(csi.params);
  if (csi.final == 'u') return KittyKey(n);
  if (csi.final == 'M') return MouseFromNumbers(n, 32, false);
  if (n.Part(1, 1, 1) == 3) return Release();  // kitty: a key let go
  if (csi.final == 'R' && options.expectCursorReport && n.size() == 2) {
    return Answer(Reply{ReplyKind::kCursorPosition, {n[0], n[1]}, {}});
  }
  key_table::Match match = key_table::Find(Introducer::kCsi, n[0], csi.final);
  if (match.row == nullptr) return NoKey();
  // A key without a number may come as CSI m X, from terminals that drop
  // the leading 1 of CSI 1;m X.
  bool numbered = match.row->first != key_table::kAnyNumber;
  int parameter = n.size() > 1 ? n[1] : numbered ? 0 : n[0];
  return KeyFor(match.Code(n[0], ModifierBits(parameter)));
}

Decoded DecodeCsi(std::string_view bytes, bool noMoreBytes, const DecodeOptions& options) {
  // bytes starts with ESC [.
  constexpr std::size_t kMaxSequence = 64;
  if (bytes.size() >= 3 && bytes[2] == 'M') return DecodeX10Mouse(bytes, noMoreBytes);
  if (bytes.size() >= 3 && bytes[2] == '[') {  // Linux console F1-F5: CSI [ A-E
    if (bytes.size() < 4) return noMoreBytes ? Done(3, NoKey()) : NeedMore();
    return Done(4, KeyFor(key_table::Find(Introducer::kLinuxFunction, 0, bytes[3]).Code(0, 0)));
  }
  std::size_t i = 2;
  std::size_t paramsEnd = 0;
  bool malformed = false;
  // A sequence that has not ended within kMaxSequence bytes is cut there,
  // however the bytes arrived, and the rest of it skipped.
  for (; i < bytes.size() && i < kMaxSequence; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (paramsEnd == 0 && c >= 0x30 && c <= 0x3F) continue;
    if (paramsEnd == 0) paramsEnd = i;
    bool privateParams = i > 2 && bytes[2] >= '<' && bytes[2] <= '?';
    // rxvt's Shift form ends in '$', which is otherwise an intermediate byte.
    if (c == '$' && !privateParams && i == paramsEnd) {
      return Done(i + 1, InterpretCsi({bytes.substr(2, i - 2), {}, '$'}, options));
    }
    if (c >= 0x20 && c <= 0x2F) continue;
    // A parameter byte after an intermediate: as in a terminal's parser,
    // the sequence is ignored through its final byte.
    if (c >= 0x30 && c <= 0x3F) {
      malformed = true;
      continue;
    }
    if (c >= 0x40 && c <= 0x7E) {
      if (malformed) return Skipped(i + 1, CutOff::kNone);
      Csi csi{bytes.substr(2, paramsEnd - 2), bytes.substr(paramsEnd, i - paramsEnd),
              static_cast<char>(c)};
      Keystroke keystroke = InterpretCsi(csi, options);
      if (keystroke.event == KeyEvent::kReply) keystroke.keyString = bytes.substr(0, i + 1);
      return Done(i + 1, std::move(keystroke));
    }
    // Not a sequence after all: ESC [ was Alt+[, and the rest is read anew.
    return Done(2, AltKey('['));
  }
  // Unfinished: a private marker makes it a terminal's answer, else an unknown key.
  bool answer = bytes.size() > 2 && bytes[2] >= '<' && bytes[2] <= '?';
  Keystroke unfinished = answer ? Answer() : NoKey();
  if (i == kMaxSequence) return Cut(kMaxSequence, unfinished, CutOff::kControlSequence);
  if (noMoreBytes) return bytes.size() == 2 ? Done(2, AltKey('[')) : Done(bytes.size(), unfinished);
  return NeedMore();
}

Decoded DecodeSs3(std::string_view bytes, bool noMoreBytes) {
  // bytes starts with ESC O; some terminals put a modifier digit in between.
  std::size_t i = 2;
  int modifier = 0;
  while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i < 6) {
    modifier = modifier * 10 + (bytes[i] - '0');
    ++i;
  }
  if (i >= bytes.size()) {
    if (!noMoreBytes) return NeedMore();
    return i == 2 ? Done(2, AltKey('O')) : Done(i, NoKey());
  }
  key_table::Match match = key_table::Find(Introducer::kSs3, 0, bytes[i]);
  return Done(i + 1, KeyFor(match.Code(0, ModifierBits(modifier))));
}

// OSC, DCS, APC, PM and SOS strings end with ST (ESC \) or BEL, and are
// framed up to there however slowly their bytes come, as a terminal's own
// parser frames them. With nothing after its introducer a string has not
// begun: a person's Alt+] (or Alt+P, ...) is that key, unless start-up is
// waiting for replies, where it is one broken off.
Decoded DecodeString(std::string_view bytes, bool noMoreBytes, const DecodeOptions& options) {
  auto notBegun = [&] {
    return options.awaitingReplies ? Done(2, Answer())
                                   : Done(2, AltKey(static_cast<unsigned char>(bytes[1])));
  };
  for (std::size_t i = 2; i < bytes.size() && i < kMaxStringLength; ++i) {
    std::size_t end = 0;
    if (bytes[i] == '\a') end = i + 1;
    if (bytes[i] == kEsc) {
      // An ESC may be the first half of ST, even as the last byte within
      // the cap: the next byte decides. Any other ESC ends the string, as in
      // a terminal's parser, and starts a sequence of its own.
      if (i + 1 == bytes.size() && !noMoreBytes) return NeedMore();
      if (i + 1 == bytes.size() || bytes[i + 1] != '\\') {
        return i == 2 ? notBegun() : Done(i, Answer());
      }
      end = i + 2;
    }
    if (end != 0) {
      Keystroke reply = Answer(StringReply(bytes[1], bytes.substr(2, i - 2)));
      reply.keyString = bytes.substr(0, end);
      return Done(end, std::move(reply));
    }
  }
  if (bytes.size() >= kMaxStringLength) return Cut(kMaxStringLength, Answer(), CutOff::kString);
  if (!noMoreBytes) return NeedMore();
  if (bytes.size() == 2) return notBegun();
  // Begun but not ended: the rest, whenever it comes, is its tail.
  return Cut(bytes.size(), Answer(), CutOff::kString);
}

// The tail of a sequence cut at its cap, skipped through its end; none when
// it ended before the first byte, which is then read as usual.
std::optional<Decoded> SkipTail(std::string_view bytes, CutOff cutOff, bool noMoreBytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (cutOff == CutOff::kString) {
      if (c == '\a') return Skipped(i + 1, CutOff::kNone);
      if (c != kEsc) continue;
      if (i + 1 == bytes.size() && !noMoreBytes) {
        return i == 0 ? NeedMore() : Skipped(i, cutOff);  // is '\' next?
      }
      if (i + 1 < bytes.size() && bytes[i + 1] == '\\') return Skipped(i + 2, CutOff::kNone);
      // Not ST: the string ended, and the ESC starts a sequence of its own.
      return i == 0 ? std::nullopt : std::optional(Skipped(i, CutOff::kNone));
    }
    // A control sequence goes on through parameter and intermediate bytes
    // to its final byte; any other byte ends it and is a key of its own.
    if (c >= 0x40 && c <= 0x7E) return Skipped(i + 1, CutOff::kNone);
    if (c < 0x20 || c > 0x3F)
      return i == 0 ? std::nullopt : std::optional(Skipped(i, CutOff::kNone));
  }
  return Skipped(bytes.size(), noMoreBytes ? CutOff::kNone : cutOff);
}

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
  char32_t cp = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return noMoreBytes ? Done(i, NoKey()) : NeedMore();
    auto c = static_cast<unsigned char>(bytes[i]);
    // The second byte's range rules out overlong forms and surrogates.
    unsigned char low = 0x80, high = 0xBF;
    if (i == 1 && lead == 0xE0) low = 0xA0;
    if (i == 1 && lead == 0xED) high = 0x9F;
    if (i == 1 && lead == 0xF0) low = 0x90;
    if (i == 1 && lead == 0xF4) high = 0x8F;
    if (c < low || c > high) return Done(i, NoKey());
    cp = (cp << 6) | (c & 0x3F);
  }
  auto code = UnicodeToCp437(cp);
  return Done(length, code ? Key(PlainKey(*code)) : NoKey());
}

Keystroke PlainByte(unsigned char c, const DecodeOptions& options) {
  if (c == 0) return Key(ExtendedKey(3));  // Ctrl+2
  if (c == '\n') return Key(PlainKey(options.lfIsEnter ? key_codes::kEnter : 10));
  if (c == 0x7F) return Key(PlainKey(key_codes::kBackspace));
  return Key(PlainKey(c));
}

}  // namespace

std::string PlainKey(int code) {
  return std::string(1, static_cast<char>(code));
}

std::string ExtendedKey(int code) {
  bool listed = code == 3 || (code >= 15 && code <= 25) || (code >= 30 && code <= 38) ||
                (code >= 44 && code <= 50) || (code >= 59 && code <= 68) ||
                (code >= 71 && code <= 73) || code == 75 || code == 77 ||
                (code >= 79 && code <= 140);
  if (!listed) return {};
  return std::string{'\0', static_cast<char>(code)};
}

Decoded DecodeKey(std::string_view bytes, bool noMoreBytes, const DecodeOptions& options) {
  if (options.cutOff != CutOff::kNone) {
    if (auto tail = SkipTail(bytes, options.cutOff, noMoreBytes)) return *tail;
    DecodeOptions after = options;
    after.cutOff = CutOff::kNone;
    return DecodeKey(bytes, noMoreBytes, after);
  }
  auto first = static_cast<unsigned char>(bytes[0]);
  if (first >= 0x80) {
    if (options.utf8) return DecodeUtf8(bytes, noMoreBytes);
    auto code = UnicodeToCp437(first);  // an 8-bit locale: take the byte as Latin-1
    return Done(1, code ? Key(PlainKey(*code)) : NoKey());
  }
  if (first != kEsc) return Done(1, PlainByte(first, options));
  if (bytes.size() == 1) return noMoreBytes ? Done(1, Key(PlainKey(key_codes::kEsc))) : NeedMore();
  auto second = static_cast<unsigned char>(bytes[1]);
  switch (second) {
    case '[':
      return DecodeCsi(bytes, noMoreBytes, options);
    case 'O':
      return DecodeSs3(bytes, noMoreBytes);
    case kEsc:
      return Done(1, Key(PlainKey(key_codes::kEsc)));  // Esc pressed twice
    case 'P':
    case ']':
    case '_':
    case '^':
    case 'X':
      if (options.stringReplies) return DecodeString(bytes, noMoreBytes, options);
      break;
    default:
      break;
  }
  // A multiplexer that binds keys beginning with ESC holds a lone Esc back
  // and sends it with the next key. Alt with a non-ASCII character, or with
  // a key whose Alt form has no PC code (Alt+Tab, Alt+Enter), is taken as
  // that: Esc, then the key.
  if (second >= 0x80) return Done(1, Key(PlainKey(key_codes::kEsc)));
  Keystroke alt = AltKey(second);
  if (alt.event == KeyEvent::kKey && alt.keyString.empty()) {
    return Done(1, Key(PlainKey(key_codes::kEsc)));
  }
  return Done(2, std::move(alt));
}

std::vector<Keystroke> DecodeAll(std::string_view bytes, DecodeOptions options) {
  std::vector<Keystroke> keys;
  while (!bytes.empty()) {
    Decoded d = DecodeKey(bytes, true, options);
    if (!d.skipped) keys.push_back(std::move(d.keystroke));
    options.cutOff = d.cutOff;
    bytes.remove_prefix(d.consumed);
  }
  return keys;
}

}  // namespace colordemo
