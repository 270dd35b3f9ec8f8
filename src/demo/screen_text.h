// Text from the command line, which is UTF-8, for the screen's cells, which
// are code page 437; and the UTF-8 reading that both this and the messages'
// escaping need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen/cp437.h"

namespace colordemo {

// The length of the UTF-8 character at the start of `bytes` when it is a
// whole, shortest-form one, else 0.
inline std::size_t Utf8Length(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  }
  if (length == 0 || bytes.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return length;
}

// The code point of the whole UTF-8 character of `length` bytes at the start
// of `bytes`.
inline char32_t CodePointAt(std::string_view bytes, std::size_t length) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (length == 1) return lead;
  char32_t codePoint = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    codePoint = (codePoint << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  }
  return codePoint;
}

// C0, DEL and C1: a terminal would obey them.
inline bool IsControl(char32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

// The cell byte whose glyph is `codePoint`, the smileys and arrows of the
// low codes too; none for a control character or one the code page lacks.
inline std::optional<std::uint8_t> Cp437CellOf(char32_t codePoint) {
  if (IsControl(codePoint)) return std::nullopt;
  if (codePoint < 0x7F) return static_cast<std::uint8_t>(codePoint);
  for (int code = 1; code < 256; ++code) {
    if (code >= 0x20 && code < 0x7F) continue;  // ASCII is itself
    if (Cp437ToUnicode(static_cast<std::uint8_t>(code)) == codePoint) {
      return static_cast<std::uint8_t>(code);
    }
  }
  return std::nullopt;
}

// A character the code page lacks and a control character show as one '?',
// and so does each byte that is not UTF-8: nothing reaches the terminal as
// it came, and the text keeps its length in characters.
inline std::string ScreenText(std::string_view utf8) {
  std::string cells;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = Utf8Length(utf8.substr(i));
    if (length == 0) {
      cells += '?';
      ++i;
      continue;
    }
    const std::optional<std::uint8_t> cell = Cp437CellOf(CodePointAt(utf8.substr(i), length));
    cells += cell ? static_cast<char>(*cell) : '?';
    i += length;
  }
  return cells;
}

}  // namespace colordemo
