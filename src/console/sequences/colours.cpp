/*
 * Converts between colour triples and the text forms of terminal colour values. Digits are read
 * either by Scaled, as a fraction of the largest number that many digits can hold, or by HighBits,
 * as the leading bits of a component. ParseColourValue reduces to 8 bits and returns nothing for
 * malformed input, while GiveBackValue keeps 16 bits and hands back unchanged what it cannot
 * convert. The writers append lower-case hex to the caller's string.
 */
#include "console/sequences/colours.h"

namespace colordemo {

namespace {

constexpr std::size_t kMaxColourValue = 40;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One "rgb:" component of one to four hex digits, scaled to 0-`most`.
std::optional<unsigned> Scaled(std::string_view digits, unsigned most) {
  // Four digits at most keep the product below within 32 bits, even when scaling to 0xffff.
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(d);
  }
  unsigned top = (1u << (4 * digits.size())) - 1;
  // Adding half of top rounds to the nearest value: "8" scaled to 255 is (8 * 255 + 7) / 15 = 136,
  // or 0x88.
  return (value * most + top / 2) / top;
}

// The same scaled to 8 bits.
std::optional<std::uint8_t> Component(std::string_view digits) {
  std::optional<unsigned> value = Scaled(digits, 0xff);
  if (!value) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

// One component of the "#" form: its digits are the high bits, not a scale.
std::optional<std::uint8_t> HighBits(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return std::nullopt;
  // Two digits fill the byte and a lone one becomes its high half: "8" gives 0x80 here, not 0x88.
  // Digits past the second do not count, but the loop still requires them to be hex.
  std::string padded(digits.substr(0, 2));
  if (padded.size() == 1) padded += '0';
  for (char c : digits) {
    if (HexDigit(c) < 0) return std::nullopt;
  }
  return static_cast<std::uint8_t>(HexDigit(padded[0]) * 16 + HexDigit(padded[1]));
}

}  // namespace

char HexDigitFor(int value) {
  // The mask lets AppendHex pass a whole byte to get its low digit.
  return "0123456789abcdef"[value & 15];
}

void AppendHex(std::string& out, std::uint8_t value) {
  out += HexDigitFor(value >> 4);
  out += HexDigitFor(value);
}

void AppendHexRgb(std::string& out, Rgb colour) {
  AppendHex(out, colour.r);
  AppendHex(out, colour.g);
  AppendHex(out, colour.b);
}

void AppendRgbValue(std::string& out, Rgb colour) {
  out += "rgb:";
  AppendHex(out, colour.r);
  out += '/';
  AppendHex(out, colour.g);
  out += '/';
  AppendHex(out, colour.b);
}

std::string RgbValue(Rgb colour) {
  std::string out;
  AppendRgbValue(out, colour);
  return out;
}

std::optional<Rgb> ParseColourValue(std::string_view value) {
  std::optional<std::uint8_t> r, g, b;
  if (value.starts_with("rgb:")) {
    value.remove_prefix(4);
    std::size_t first = value.find('/');
    // A third slash is not looked for: it stays in the last component, where it fails as a hex
    // digit.
    std::size_t second = first == std::string_view::npos ? first : value.find('/', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    r = Component(value.substr(0, first));
    g = Component(value.substr(first + 1, second - first - 1));
    b = Component(value.substr(second + 1));
  } else if (value.starts_with("#") && (value.size() - 1) % 3 == 0) {
    // A bare "#" also gets here with n = 0, and HighBits then refuses the empty components.
    std::size_t n = (value.size() - 1) / 3;
    r = HighBits(value.substr(1, n));
    g = HighBits(value.substr(1 + n, n));
    b = HighBits(value.substr(1 + 2 * n, n));
  }
  if (!r || !g || !b) return std::nullopt;
  return Rgb{*r, *g, *b};
}

std::string GiveBackValue(std::string_view reported) {
  if (!reported.starts_with("rgb:")) return std::string(reported);
  std::string_view rest = reported.substr(4);
  std::string out = "#";
  for (int i = 0; i < 3; ++i) {
    std::size_t slash = rest.find('/');
    // A slash must follow the first two components and must not follow the third.
    if ((i < 2) == (slash == std::string_view::npos)) return std::string(reported);
    std::optional<unsigned> value = Scaled(rest.substr(0, slash), 0xffff);
    if (!value) return std::string(reported);
    // Writes the four digits from the highest down, so "ff" comes out as ffff.
    for (int shift = 12; shift >= 0; shift -= 4)
      out += HexDigitFor(static_cast<int>(*value >> shift));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return out;
}

bool SendableColour(std::string_view value) {
  if (value.empty() || value.size() > kMaxColourValue) return false;
  for (char c : value) {
    // Bytes from 0x80 up fail whether char is signed or not: as negative numbers in the first
    // test, or as large ones in the second.
    if (c < 0x21 || c > 0x7e || c == ';') return false;
  }
  return true;
}

}  // namespace colordemo
