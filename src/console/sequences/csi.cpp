/*
 * Composes control sequences as strings: kCsi, then the decimal parameters, then the final bytes.
 * CsiLength and CursorPositionLength give the sizes of what Csi and CursorPosition return without
 * building them, so each pair must leave out the same parameters.
 */
#include "console/sequences/csi.h"

#include "console/sequences/escape.h"

namespace colordemo {

std::size_t CsiLength(int n) {
  // For n = 12 this is 3 + 2 = 5 bytes; Digits limits the result to n up to 999.
  return kCsiOverhead + (n != 1 ? Digits(n) : 0);
}

std::string Csi(int n, char final) {
  std::string s(kCsi);
  if (n != 1) AppendNumber(s, n);
  s += final;
  return s;
}

std::size_t CursorPositionLength(int row, int column) {
  // A column other than 1 costs its separator even when the row is left out: row 1, column 5 takes
  // 5 bytes.
  return kCsiOverhead + (row != 1 ? Digits(row) : 0) + (column != 1 ? 1 + Digits(column) : 0);
}

std::string CursorPosition(int row, int column) {
  std::string s(kCsi);
  if (row != 1) AppendNumber(s, row);
  if (column != 1) {
    s += ';';
    AppendNumber(s, column);
  }
  s += 'H';
  return s;
}

std::string CursorPositionInFull(int row, int column) {
  std::string s(kCsi);
  AppendNumber(s, row);
  s += ';';
  AppendNumber(s, column);
  s += 'H';
  return s;
}

std::string ScrollRegion(int top, int bottom) {
  std::string s(kCsi);
  AppendNumber(s, top);
  s += ';';
  AppendNumber(s, bottom);
  s += 'r';
  return s;
}

std::string CursorShape(int shape) {
  std::string s(kCsi);
  AppendNumber(s, shape);
  s += " q";
  return s;
}

std::string CursorShapeAsReported(std::string_view shape) {
  std::string s(kCsi);
  s += shape;
  s += " q";
  return s;
}

std::string LinuxCursor(int size) {
  std::string s(kCsi);
  s += '?';
  AppendNumber(s, size);
  s += 'c';
  return s;
}

std::string PushKeyboardFlags(int flags) {
  std::string s(kCsi);
  s += '>';
  AppendNumber(s, flags);
  s += 'u';
  return s;
}

}  // namespace colordemo
