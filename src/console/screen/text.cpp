/*
 * Builds the strings the console writes, with their limits enforced. A bad argument goes to
 * IllegalFunctionCall with the caller's site, which throws, so the code after a check can rely on
 * the range. NumberText needs no check, since its type bounds the value.
 */
#include "console/screen/text.h"

namespace colordemo {

std::string Chr(int code, CallSite site) {
  if (code < 0 || code > 255) IllegalFunctionCall(Operation::kChr, site);
  return std::string(1, static_cast<char>(code));
}

std::string Blanks(int count, CallSite site) {
  if (count < 0 || static_cast<std::size_t>(count) > kMaxText) {
    IllegalFunctionCall(Operation::kBlanks, site);
  }
  return std::string(static_cast<std::size_t>(count), ' ');
}

std::string Repeat(int count, int code, CallSite site) {
  // A code outside 0-255 is refused even when the count is 0.
  if (count < 0 || static_cast<std::size_t>(count) > kMaxText || code < 0 || code > 255) {
    IllegalFunctionCall(Operation::kRepeat, site);
  }
  return std::string(static_cast<std::size_t>(count), static_cast<char>(code));
}

std::string Join(std::string_view a, std::string_view b, CallSite site) {
  // A total of exactly 32,767 bytes still passes.
  if (a.size() + b.size() > kMaxText) IllegalFunctionCall(Operation::kJoin, site);
  std::string joined;
  joined.reserve(a.size() + b.size());
  joined.append(a).append(b);
  return joined;
}

std::string NumberText(std::int16_t value) {
  // Widen first: the magnitude of -32768 does not fit in 16 bits.
  long magnitude = value < 0 ? -static_cast<long>(value) : value;
  // The sign position is always filled: 5 becomes " 5 " and -5 becomes "-5 ".
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(magnitude);
  text += ' ';
  return text;
}

}  // namespace colordemo
